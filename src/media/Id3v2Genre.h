// The genre an ID3v2 content-type frame shows.
#pragma once

#include <string>
#include <string_view>

namespace media {

// The genre shown for the text of a TCON frame. Version 2.3 refers to
// ID3v1 genres by number in parentheses, "(17)", optionally followed by
// a refinement, "(17)Rock"; "(RX)" and "(CR)" stand for Remix and Cover,
// and "((" starts a text that begins with "(". Version 2.4 may give the
// bare number, "17". The refinement is shown where there is one,
// otherwise the names of the genres referred to, joined by "/". Text in
// any other form, or a number no genre has, is shown as it stands.
std::string ShownGenre(std::string_view text);

}  // namespace media
