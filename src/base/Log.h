// A diagnostics log for developers, quiet unless the environment variable
// ZARVO_LOG asks for it; lines go to standard error. Safe from any thread.
//
//   ZARVO_LOG unset, empty or 0   nothing
//   ZARVO_LOG=error               errors
//   ZARVO_LOG=warning             errors and warnings
//   ZARVO_LOG=1 or info           errors, warnings and information
//   ZARVO_LOG=debug               everything
//
//   base::log::Warning("net") << "GET " << url << " failed: " << error;
//
// A line is put together only when its level is enabled.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace base::log {

enum class Level { Error, Warning, Info, Debug };

bool Enabled(Level level);

// Writes "zarvo <level> <area>: <text>" as one line.
void Write(Level level, std::string_view area, std::string_view text);

// Reads ZARVO_LOG again; it is read once on first use otherwise.
void ReadEnvironment();

// Collects one line and writes it when it goes out of scope.
class Line {
public:
    Line(Level level, std::string_view area) : level_(level), area_(area), on_(Enabled(level)) {}
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() {
        if (on_) Write(level_, area_, text_);
    }

    template <class T>
    Line& operator<<(const T& value) {
        if (!on_) return *this;
        if constexpr (std::is_same_v<T, bool>)
            text_ += value ? "true" : "false";
        else if constexpr (std::is_same_v<T, char>)
            text_ += value;
        else if constexpr (std::is_arithmetic_v<T>)
            text_ += std::to_string(value);
        else
            text_ += std::string_view(value);
        return *this;
    }

private:
    Level level_;
    std::string_view area_;
    bool on_;
    std::string text_;
};

inline Line Error(std::string_view area) { return Line(Level::Error, area); }
inline Line Warning(std::string_view area) { return Line(Level::Warning, area); }
inline Line Info(std::string_view area) { return Line(Level::Info, area); }
inline Line Debug(std::string_view area) { return Line(Level::Debug, area); }

}  // namespace base::log
