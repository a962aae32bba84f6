// The lyric conversion as it was first written, kept to check the one-pass
// conversion against: the line pattern, and the escapes taken out of all
// the text gathered so far after every line. Its time grows with the square
// of the lines. False when the pattern could not run (a match limit).
#pragma once

#include "net/RegexObject.h"
#include "net/TextHelpers.h"

#include <string>
#include <string_view>

namespace testing_online {

inline bool LrcByRescanning(std::string_view reply, std::string& lrc) {
    std::string text(reply);
    if (net::TextBetween(text, ",\"klyric\":{\"version\":", "},\"tlyric\":") != "0")
        text = net::RemoveTextBetween(text, ",\"klyric\":{\"version\":", ",\"code\":200}");
    net::RegexObject regex;
    if (!regex.Execute("\\[(.*?)\\\\n", text)) return false;
    for (int i = 1; i <= regex.MatchCount(); ++i) {
        lrc += regex.GetMatch(i);
        lrc += "\r\n";
        lrc = net::ReplacePairs(lrc, {{"\\n", ""}});
    }
    return true;
}

}  // namespace testing_online
