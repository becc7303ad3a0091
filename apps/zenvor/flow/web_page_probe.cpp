/*
 * Turns a question about a web page into one JavaScript call, runs it in the page and keeps the
 * result until the caller polls for it. The ask that starts a question returns nothing, and a
 * later ask hands the answer out once. Answers are not matched to the arguments of the call that
 * collects them, so reset() has to come between two different questions.
 */
#include "zenvor/flow/web_page_probe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>

namespace zenvor::flow {
namespace {

// Finds the element a flow names: id or name first, then the innermost visible
// element whose text (or a button's value) equals the target; "~" matches a part.
const char* kScript = R"JS(
(function (action, target, text) {
  function shown(e) {
    const r = e.getBoundingClientRect();
    const s = getComputedStyle(e);
    return r.width > 0 && r.height > 0 && s.visibility !== 'hidden' && s.display !== 'none';
  }
  function own(e) {
    if (e.tagName === 'INPUT') return e.type === 'submit' || e.type === 'button' ? e.value : (e.placeholder || '');
    return (e.innerText || '').trim();
  }
  function names(e) {
    const t = own(e);
    if (!t) return false;
    return target.startsWith('~') && target.length > 1 ? t.includes(target.slice(1)) : t === target.trim();
  }
  if (action === 'texts') return document.body ? document.body.innerText : '';
  let el = document.getElementById(target) || document.getElementsByName(target)[0];
  if (!el || !shown(el)) {
    const hits = Array.from(document.querySelectorAll('body *')).filter(e => shown(e) && names(e));
    el = hits.filter(e => !hits.some(o => o !== e && e.contains(o)))[0];
  }
  if (!el) return 'missing';
  if (action === 'tap') {
    el.click();
  } else if (action === 'type') {
    // Focused with its text selected: the keys that follow type over it.
    el.scrollIntoView({block: 'center'});
    el.focus();
    if (typeof el.select === 'function') el.select();
    else if (el.isContentEditable) document.getSelection().selectAllChildren(el);
    if (document.activeElement !== el) return 'unfocusable';
  }
  return 'ok';
})
)JS";

const char* ActionName(WebPageProbe::Action action) {
    switch (action) {
        case WebPageProbe::Action::Find: return "find";
        case WebPageProbe::Action::Tap: return "tap";
        case WebPageProbe::Action::Type: return "type";
        case WebPageProbe::Action::Texts: return "texts";
    }
    return "find";
}

// A JavaScript string literal of `text`.
QString Literal(const std::string& text) {
    // QJsonDocument takes an array or object at its top, so the text travels in a one-element
    // array whose brackets are then cut off: tap becomes ["tap"], then "tap" with its quotes. JSON
    // escaping keeps quotes and backslashes inside the literal.
    const QByteArray json = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace

QWebEngineView* WebPageProbe::ShownOver(QWidget& view) {
    for (QWebEngineView* web : view.findChildren<QWebEngineView*>())
        if (web->isVisible() && web->width() > 0 && web->height() > 0) return web;
    return nullptr;
}

void WebPageProbe::reset() {
    // A question asked under serial 3 finds 4 here when its answer comes late, so it is dropped
    // and cannot end the wait of a newer question.
    ++serial_;
    waiting_ = false;
    answer_.reset();
}

std::optional<std::string> WebPageProbe::ask(QWebEngineView* web, Action action, const std::string& target,
                                             const std::string& text) {
    if (answer_) {
        std::optional<std::string> got = std::move(answer_);
        // A moved-from optional still holds a value; without this the next call would return a
        // spent string.
        answer_.reset();
        return got;
    }
    // Stands before the null check so that a page closed meanwhile does not turn a pending
    // question into "missing".
    if (waiting_) return std::nullopt;
    if (web == nullptr) return std::string("missing");
    waiting_ = true;
    const int serial = serial_;
    const QString call = QString::fromUtf8(kScript) + "(" + Literal(ActionName(action)) + ", " + Literal(target) +
                         ", " + Literal(text) + ")";
    web->page()->runJavaScript(call, [this, serial](const QVariant& result) {
        if (serial != serial_) return;  // a question of an earlier step
        waiting_ = false;
        // A result with no string form becomes an empty string, which still counts as an answer.
        answer_ = result.toString().toStdString();
    });
    return std::nullopt;
}

}  // namespace zenvor::flow
