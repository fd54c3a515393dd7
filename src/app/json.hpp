// A small JSON writer for the runner's lines.
#pragma once
#include <string>
#include <string_view>

namespace app {

class Json {
public:
    Json& raw(std::string_view s)
    {
        out_ += s;
        return *this;
    }
    Json& str(std::string_view s);
    Json& num(double v);
    Json& boolean(bool v)
    {
        comma();
        out_ += v ? "true" : "false";
        needComma_ = true;
        return *this;
    }
    Json& key(std::string_view k);  // adds a comma before all but the first key of an object
    Json& open(char c);
    Json& close(char c);
    Json& comma();
    const std::string& text() const { return out_; }

private:
    std::string out_;
    bool needComma_ = false;
};

}  // namespace app
