// The audio-render developer tool, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

#include "AudioFixtures.h"

namespace {

// Runs the tool through the shell with stderr discarded and returns its exit code, or -1 when it
// did not exit normally; callers single-quote paths because the whole line is parsed by the shell.
int RunTool(const std::string& arguments) {
    int status = std::system((std::string(AUDIO_RENDER) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AudioRender, WritesWhatThePullOutputPlays) {
    std::string in = audiotest::Fixture("mono22k.wav");
    std::string out = audiotest::WriteFile("render.wav", {});
    ASSERT_EQ(RunTool("'" + in + "' '" + out + "' --seek 1 --volume 50"), 0);
    std::vector<float> got = audiotest::DecodeWithFfmpeg(out);
    std::vector<float> reference = audiotest::DecodeWithFfmpeg(in);
    // After --seek 1 the output must hold exactly two seconds of stereo frames at 22050 Hz: 2
    // channels × 2 s × 22050 = 88200 samples.
    ASSERT_EQ(got.size(), 2 * 2 * 22050u);  // the last two seconds, stereo at the file's rate
    // Output sample i lies in frame i/2, and both channels carry the mono source, so it matches
    // reference sample 22050 (the one-second seek) + i/2 scaled by 0.5 for --volume 50; e.g. i =
    // 2000 checks against reference[23050] × 0.5.
    for (size_t i = 2000; i < got.size(); i += 997) ASSERT_NEAR(got[i], 0.5f * reference[22050 + i / 2], 1e-6) << i;

    ASSERT_EQ(RunTool("'" + in + "' '" + out +
                      "' --seconds 0.5 --eq 1000:12:3 --reverb 0:-10:800:0.5 "
                      "--echo 20:30:50:60:1"),
              0);
    // --seconds 0.5 stops the render after 11025 frames, two samples each, even with all three
    // effects on.
    EXPECT_EQ(audiotest::DecodeWithFfmpeg(out).size(), 2 * 11025u);

    const char* failures[] = {
        "/nonexistent.mp3 out.wav",
        "'IN' '/nonexistent/dir/out.wav'",
        "'IN' 'OUT' --eq 1000:12",
        "'IN' 'OUT' --reverb 0:5:1000:0.5",
        "'IN' 'OUT' --echo 50:50:0:100:0",
        "'IN' 'OUT' --bogus",
        "'IN'",
    };
    // args is a copy, so replacing the IN and OUT placeholders leaves the table unchanged for the
    // next case.
    for (std::string args : failures) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"IN", in}, {"OUT", out}})
            if (auto at = args.find(from); at != std::string::npos) args.replace(at, from.size(), to);
        EXPECT_NE(RunTool(args), 0) << args;
    }
    // The tool's own stdout is discarded here; only the zero exit code is checked.
    EXPECT_EQ(RunTool("--help >/dev/null"), 0);
}

}  // namespace
