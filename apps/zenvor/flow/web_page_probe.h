#pragma once
// What a flow sees of a web page shown over the screen: elements found by id, name or
// visible text, tapped through the page's own script or focused (its text selected)
// for the runner to type into key by key, one question at a time. Answers come back asynchronously, so every call is polled once per frame.
#include <optional>
#include <string>

#include <QPointer>
#include <QWebEngineView>

namespace zenvor::flow {

class WebPageProbe {
public:
    enum class Action { Find, Tap, Type, Texts };

    // The web view shown over `view`, if any.
    static QWebEngineView* ShownOver(QWidget& view);

    // Asks the page (once per step); the answer is there on a later call:
    // "ok", "missing", or for Texts the page's visible text. Empty while waiting.
    // With no page shown any more, a question in flight still gets its answer;
    // without one the answer is "missing".
    std::optional<std::string> ask(QWebEngineView* web, Action action, const std::string& target,
                                   const std::string& text = {});
    // A question is in flight or answered and not yet taken.
    bool busy() const { return waiting_ || answer_.has_value(); }
    // Forgets a question in flight (a new step begins).
    void reset();

private:
    bool waiting_ = false;
    std::optional<std::string> answer_;
    int serial_ = 0;
};

}  // namespace zenvor::flow
