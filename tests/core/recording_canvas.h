// A printer canvas for tests: records every call in order and measures text
// with a fixed font model, so the exact positions of a page can be written
// down by hand.
//
// Font model at `dpi` dots per inch and a font of p points:
//   fontHeight = -round(p × dpi / 72)   (negative, as some printer services report)
//   fontSize   = p
//   textWidth  = UTF-8 characters × (p × dpi / 144), the per-character width
//                a whole number of pixels.
#pragma once

#include "core/print_layout.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace limdet::testing {

struct CanvasCall {
    enum class Kind { Begin, End, Abort, Font, Text, MoveTo, LineTo };
    Kind kind = Kind::Begin;
    int x = 0;        // Text, MoveTo, LineTo; the size in points for Font
    int y = 0;        // Text, MoveTo, LineTo
    std::string text; // Text; the font name for Font

    static CanvasCall begin() { return {Kind::Begin, 0, 0, {}}; }
    static CanvasCall end() { return {Kind::End, 0, 0, {}}; }
    static CanvasCall abort() { return {Kind::Abort, 0, 0, {}}; }
    static CanvasCall font(const std::string& name, int points) { return {Kind::Font, points, 0, name}; }
    static CanvasCall textAt(int x, int y, const std::string& text) { return {Kind::Text, x, y, text}; }
    static CanvasCall moveTo(int x, int y) { return {Kind::MoveTo, x, y, {}}; }
    static CanvasCall lineTo(int x, int y) { return {Kind::LineTo, x, y, {}}; }

    friend bool operator==(const CanvasCall& a, const CanvasCall& b)
    {
        return a.kind == b.kind && a.x == b.x && a.y == b.y && a.text == b.text;
    }
    friend bool operator!=(const CanvasCall& a, const CanvasCall& b) { return !(a == b); }

    // Read by GoogleTest when a comparison fails.
    friend void PrintTo(const CanvasCall& call, std::ostream* os)
    {
        switch (call.kind) {
        case Kind::Begin:
            *os << "beginDoc";
            break;
        case Kind::End:
            *os << "endDoc";
            break;
        case Kind::Abort:
            *os << "abortDoc";
            break;
        case Kind::Font:
            *os << "setFont(" << call.text << ", " << call.x << ")";
            break;
        case Kind::Text:
            *os << "textOut(" << call.x << ", " << call.y << ", \"" << call.text << "\")";
            break;
        case Kind::MoveTo:
            *os << "moveTo(" << call.x << ", " << call.y << ")";
            break;
        case Kind::LineTo:
            *os << "lineTo(" << call.x << ", " << call.y << ")";
            break;
        }
    }
};

inline int utf8Length(const std::string& text)
{
    int count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

class RecordingCanvas : public PrintCanvas {
public:
    // The page: 8 by 11 inches of printable area at 600 dpi unless given.
    explicit RecordingCanvas(int dpi = 600, int pageWidth = 4800, int pageHeight = 6600)
        : dpi_(dpi), pageWidth_(pageWidth), pageHeight_(pageHeight)
    {
    }

    void beginDoc() override { calls.push_back(CanvasCall::begin()); }
    void endDoc() override { calls.push_back(CanvasCall::end()); }
    void abortDoc() override { calls.push_back(CanvasCall::abort()); }
    int pageWidth() const override { return pageWidth_; }
    int pageHeight() const override { return pageHeight_; }
    void setFont(const std::string& name, int points) override
    {
        points_ = points;
        calls.push_back(CanvasCall::font(name, points));
    }
    int fontHeight() const override { return -static_cast<int>(std::lround(points_ * dpi_ / 72.0)); }
    int fontSize() const override { return points_; }
    int textWidth(const std::string& text) const override { return utf8Length(text) * (points_ * dpi_ / 144); }
    void textOut(int x, int y, const std::string& text) override { calls.push_back(CanvasCall::textAt(x, y, text)); }
    void moveTo(int x, int y) override { calls.push_back(CanvasCall::moveTo(x, y)); }
    void lineTo(int x, int y) override { calls.push_back(CanvasCall::lineTo(x, y)); }

    // The first recorded text call with exactly this text, if any.
    std::optional<CanvasCall> findText(const std::string& text) const
    {
        for (const CanvasCall& call : calls) {
            if (call.kind == CanvasCall::Kind::Text && call.text == text)
                return call;
        }
        return std::nullopt;
    }

    std::vector<CanvasCall> calls;

private:
    int dpi_;
    int pageWidth_;
    int pageHeight_;
    int points_ = 0;
};

} // namespace limdet::testing
