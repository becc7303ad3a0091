/*
 * Plays a flow's steps against the live window from the shell's afterFrame hook. Each frame tries
 * the current step once: it holds and the next one follows, or it stays pending and is tried again
 * until its time is up. Taps and typing are sent as Qt events, while a web page shown over the
 * view is questioned through the probe. A pending attempt leaves its reason in why_, which ends up
 * in the failure message. The first failure or the end of the list reports a verdict and finishes
 * the shell with its code.
 */
#include "zenvor/flow/flow_runner.h"

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/desktop/canvas_geometry.h"
#include "zenvor/flow/flow_finder.h"

namespace zenvor::flow {
namespace {

// How long a screenshot waits for the screen to stand still.
constexpr qint64 kSettleMs = 1500;
// Texts listed in a failure message, at most.
constexpr std::size_t kMostTexts = 40;

// sendEvent delivers before it returns, so the events can live on the stack and the view has
// handled the whole click when this ends. The release names the left button as the one that
// changed and none as still held, as Qt reports a real release.
void Click(QWidget& view, QPointF at) {
    const QPointF global = view.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);
}

// Typed characters travel in the text, which is what an input inserts; the key code serves keys
// such as Return and Escape.
void Key(QWidget& target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &release);
}

// Escapes line breaks and quotes so that a text with several lines stays on one line of the
// verdict.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

FlowRunner::FlowRunner(desktop::DesktopShell& shell, std::vector<Step> steps, FlowRunOptions options)
    : shell_(shell), steps_(std::move(steps)), options_(std::move(options)) {
    if (!options_.report) options_.report = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // Failures from before the flow are not held against it: only a count above this one fails a
    // step.
    failuresBefore_ = shell_.engine().failures();
    shell_.afterFrame = [this] { afterFrame(); };
}

// The hook holds a pointer to this runner, so it must go before the runner does. The shell has to
// outlive the runner for the same reason.
FlowRunner::~FlowRunner() { shell_.afterFrame = nullptr; }

// At most one step holds per frame, so the shell runs a frame between a tap and the step that
// looks for its effect. Screen failures are checked before the end of the list, so one raised by
// the last step still fails the flow.
void FlowRunner::afterFrame() {
    if (finished_) return;
    // After the last step next_ equals the number of steps, and the min below then blames the last
    // one. An empty flow has no step to blame and skips this check.
    if (shell_.engine().failures() > failuresBefore_ && !steps_.empty()) {
        // A screen that throws is a fault even when the flow could go on.
        fail(steps_[std::min(next_, steps_.size() - 1)], "the screen failed: " + shell_.engine().lastFailure());
        return;
    }
    if (next_ >= steps_.size()) {
        end(kFlowHeld, "flow " + options_.name + ": " + std::to_string(steps_.size()) + " steps held");
        return;
    }
    const Step& step = steps_[next_];
    // The first attempt at a step clears what the previous step left behind and starts the clock,
    // so each step has its full time.
    if (!stepStarted_) {
        stepStarted_ = true;
        typing_ = false;
        why_.clear();
        page_.reset();
        stepClock_.start();
    }
    if (attempt(step) == Outcome::Held) {
        ++next_;
        stepStarted_ = false;
        return;
    }
    // Tested after the attempt, so every step is tried at least once. A timeout of 2.5 s allows
    // 2500 ms, and an attempt still pending at 2501 fails.
    if (stepClock_.elapsed() > static_cast<qint64>(step.timeoutSeconds * 1000)) fail(step, why_);
}

FlowRunner::Outcome FlowRunner::attempt(const Step& step) {
    switch (step.kind) {
        case StepKind::TapOn: return tapOn(step);
        case StepKind::InputText: return inputText(step);
        case StepKind::Back:
            // Holds as soon as the key is sent, whether or not the screen changes; a later step
            // has to wait for the effect.
            Key(shell_.view(), Qt::Key_Escape);
            return Outcome::Held;
        case StepKind::WaitForScene:
            // The name alone is not enough: there must also be a scene object, whose widgets the
            // following steps search.
            if (shell_.engine().currentSceneName() == step.target && shell_.engine().currentScene() != nullptr)
                return Outcome::Held;
            why_ = "the scene is \"" + shell_.engine().currentSceneName() + "\", not \"" + step.target + "\"";
            return Outcome::Pending;
        case StepKind::WaitFor:
        case StepKind::AssertVisible: return shown(step, true);
        case StepKind::AssertNotVisible: return shown(step, false);
        case StepKind::Camera:
            // The camera, relaunch and network hooks are optional. A step that lacks its hook is
            // not skipped but stays pending and fails with this reason when its time is up.
            if (!options_.cameras) {
                why_ = "this run cannot switch cameras";
                return Outcome::Pending;
            }
            options_.cameras->set(step.sources);
            return Outcome::Held;
        case StepKind::TakeScreenshot: return screenshot(step.target);
        case StepKind::LaunchApp:
            if (!options_.relaunch) {
                why_ = "this run cannot start the application again";
                return Outcome::Pending;
            }
            options_.relaunch();
            return Outcome::Held;
        case StepKind::Network:
            if (!options_.setNetwork) {
                why_ = "this run cannot switch the network";
                return Outcome::Pending;
            }
            options_.setNetwork(step.target == "on");
            return Outcome::Held;
    }
    return Outcome::Pending;
}

// A question to the page can take several frames, and each attempt until the answer comes is
// pending. With wanted true only "ok" holds; with wanted false "missing" and "unfocusable" both
// do, since found is then false.
FlowRunner::Outcome FlowRunner::onPage(QWebEngineView* web, WebPageProbe::Action action, const Step& step,
                                       bool wanted) {
    const std::optional<std::string> answer = page_.ask(web, action, step.target, step.text);
    // No answer, or an empty one (the document the question went to was replaced before
    // the script returned): it says nothing about what is shown, so the next poll asks again.
    if (!answer || (*answer != "ok" && *answer != "missing" && *answer != "unfocusable")) {
        // A more telling reason from an earlier poll of this step is kept.
        if (why_.empty()) why_ = "the web page did not answer";
        return Outcome::Pending;
    }
    const bool found = *answer == "ok";
    if (found == wanted) return Outcome::Held;
    if (*answer == "unfocusable") {
        why_ = Quoted(step.target) + " is on the web page but takes no typing";
        return Outcome::Pending;
    }
    why_ = Quoted(step.target) + (wanted ? " is not on the web page" : " is still on the web page");
    return Outcome::Pending;
}

FlowRunner::Outcome FlowRunner::tapOn(const Step& step) {
    // A question still out keeps the step on the page's path even when the page has just gone; web
    // is then nullptr.
    if (QWebEngineView* web = WebPageProbe::ShownOver(shell_.view()); web != nullptr || page_.busy())
        return onPage(web, WebPageProbe::Action::Tap, step);
    Scene* scene = shell_.engine().currentScene();
    Widget* widget = scene != nullptr ? FindShown(scene->widgets(), step.target) : nullptr;
    if (widget == nullptr) {
        why_ = Quoted(step.target) + " is not on the screen";
        return Outcome::Pending;
    }
    // Must come before the rectangle is read, since scrolling moves the widget.
    ScrollIntoView(*widget);
    const QRectF rect = shell_.view().viewRect(*widget);
    const QPointF centre = rect.center();
    // The tap goes to whatever control lies at the widget's centre, so a target can be a label on
    // top of a button. The centre is in the view's coordinates and ControlAt takes canvas ones,
    // hence the conversion.
    Widget* control = desktop::ControlAt(scene->widgets(), shell_.view().placement().toCanvas(centre));
    if (control == nullptr) {
        why_ = Quoted(step.target) + " is shown but nothing there takes a tap";
        return Outcome::Pending;
    }
    // Pending and not a failure: a button that becomes interactable within the step's time is
    // tapped on a later frame.
    if (auto* button = dynamic_cast<Button*>(control); button != nullptr && !button->interactable) {
        why_ = Quoted(step.target) + " is a button that does not take taps now";
        return Outcome::Pending;
    }
    Click(shell_.view(), centre);
    return Outcome::Held;
}

// On a web page the target is focused with its text selected by the page's script,
// then typed over through the view's own key events, as a user types, and Enter
// pressed: the page sees every key, and a form sends itself as it does for a user.
FlowRunner::Outcome FlowRunner::typeOnPage(QWebEngineView* web, const Step& step) {
    if (onPage(web, WebPageProbe::Action::Type, step) == Outcome::Pending) return Outcome::Pending;
    // The answer may belong to a question asked before the page closed, so a held onPage does not
    // prove that the page is still there.
    if (web == nullptr) {
        why_ = "the web page went away before " + Quoted(step.target) + " was typed into";
        return Outcome::Pending;
    }
    web->setFocus();
    // Qt WebEngine takes its input in an inner widget, the view's focus proxy; keys sent to the
    // view itself would not reach the page.
    QWidget* keys = web->focusProxy() != nullptr ? web->focusProxy() : web;
    // An "a" goes out with code 65, which is Qt::Key_A; an "ş" lies above 127, so its code is 0
    // and the text alone carries it.
    for (const QChar ch : QString::fromStdString(step.text)) {
        // Latin letters, digits and signs carry their key code, as a keyboard gives them.
        const int code = ch.unicode() < 128 ? ch.toUpper().unicode() : 0;
        Key(*keys, code, QString(ch));
    }
    Key(*keys, Qt::Key_Return, QStringLiteral("\r"));
    return Outcome::Held;
}

FlowRunner::Outcome FlowRunner::inputText(const Step& step) {
    if (QWebEngineView* web = WebPageProbe::ShownOver(shell_.view()); web != nullptr || page_.busy())
        return typeOnPage(web, step);
    // The tap that opens the editor is sent once. After that typing_ skips this part, so the
    // frames spent waiting for the editor do not tap the input again.
    if (!typing_) {
        Scene* scene = shell_.engine().currentScene();
        Widget* widget = scene != nullptr ? FindShown(scene->widgets(), step.target) : nullptr;
        if (widget == nullptr || dynamic_cast<TextInput*>(widget) == nullptr) {
            why_ = "no text input " + Quoted(step.target) + " on the screen";
            return Outcome::Pending;
        }
        if (tapOn(step) == Outcome::Pending) return Outcome::Pending;
        typing_ = true;
    }
    auto* editor = shell_.view().findChild<QLineEdit*>();
    if (editor == nullptr || !editor->isVisible()) {
        why_ = "tapping " + Quoted(step.target) + " opened no editor";
        return Outcome::Pending;
    }
    // Typed over what the input held, one key at a time, as a user would.
    editor->selectAll();
    for (const QChar ch : QString::fromStdString(step.text)) Key(*editor, 0, QString(ch));
    Key(*editor, Qt::Key_Return);
    return Outcome::Held;
}

// Without a scene nothing counts as shown, so a step that wants the target gone holds then.
FlowRunner::Outcome FlowRunner::shown(const Step& step, bool wanted) {
    if (QWebEngineView* web = WebPageProbe::ShownOver(shell_.view()); web != nullptr || page_.busy())
        return onPage(web, WebPageProbe::Action::Find, step, wanted);
    Scene* scene = shell_.engine().currentScene();
    const bool found = scene != nullptr && FindShown(scene->widgets(), step.target) != nullptr;
    if (found == wanted) return Outcome::Held;
    why_ = Quoted(step.target) + (wanted ? " is not on the screen" : " is still on the screen");
    return Outcome::Pending;
}

// With the folder "out", "result" becomes out/result.png. An absolute path, or any name when no
// folder is set, is used as it is apart from the added extension.
std::filesystem::path FlowRunner::shotPath(const std::string& name) const {
    std::filesystem::path file(name);
    if (file.extension().empty()) file += ".png";
    return file.is_absolute() || options_.shots.empty() ? file : options_.shots / file;
}

FlowRunner::Outcome FlowRunner::screenshot(const std::string& name) {
    // The picture shows the screen, not the vibration's flash over it.
    if (shell_.view().flashing()) {
        why_ = "the vibration's flash did not end";
        return Outcome::Pending;
    }
    // An animation (a panel sliding in) is let finish: the picture is taken once two
    // frames look alike, or after a while on a screen that never stands still (a camera).
    const QImage now = shell_.view().grab().toImage();
    // The first attempt has no earlier picture to compare with, so a shot takes at least two
    // frames unless 1500 ms have already passed.
    const bool settled = !lastShot_.isNull() && now == lastShot_;
    lastShot_ = now;
    if (!settled && stepClock_.elapsed() < kSettleMs) {
        why_ = "the screen did not stand still";
        return Outcome::Pending;
    }
    // Cleared so that the next screenshot step does not settle at once against this old picture.
    lastShot_ = QImage();
    const std::filesystem::path file = shotPath(name);
    std::error_code ignored;
    // An error here is ignored because the save below then fails and gives the reason.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (now.save(QString::fromStdString(file.string()), "PNG")) return Outcome::Held;
    why_ = "cannot write " + file.string();
    return Outcome::Pending;
}

std::string FlowRunner::whatTheScreenShowed() {
    Scene* scene = shell_.engine().currentScene();
    if (QWebEngineView* web = WebPageProbe::ShownOver(shell_.view())) {
        // The address without its query: a sign-in by token carries the token there.
        const QUrl url = web->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        return "the scene \"" + shell_.engine().currentSceneName() + "\" showed the web page " +
               url.toString().toStdString();
    }
    std::string out = "the scene \"" + shell_.engine().currentSceneName() + "\" showed:";
    if (scene == nullptr) return out + " nothing";
    const std::vector<std::string> texts = ShownTexts(scene->widgets());
    if (texts.empty()) return out + " no text";
    for (std::size_t i = 0; i < texts.size() && i < kMostTexts; ++i) out += " " + Quoted(texts[i]);
    // With 41 texts, 40 are listed and the dots stand for the last.
    if (texts.size() > kMostTexts) out += " ...";
    return out;
}

// Puts the flow's file, line and step first, then the reason, what the screen showed and a picture
// of it. The picture's path is named only if it could be saved.
void FlowRunner::fail(const Step& step, const std::string& why) {
    std::string verdict = step.file + ":" + std::to_string(step.line) + ": " + step.written + "\n  " +
                          (why.empty() ? std::string("did not hold") : why);
    if (step.timeoutSeconds > 0) verdict += " (waited " + std::to_string(static_cast<int>(step.timeoutSeconds)) + " s)";
    verdict += "\n  " + whatTheScreenShowed();
    const std::filesystem::path shot = shotPath(options_.name + "-failed");
    if (shell_.view().grab().save(QString::fromStdString(shot.string()), "PNG"))
        verdict += "\n  screenshot: " + shot.string();
    end(kFlowFailed, verdict);
}

void FlowRunner::end(int code, const std::string& verdict) {
    // Set before the shell is told to finish, so any frame that still comes returns at once and
    // the verdict is reported only once.
    finished_ = true;
    options_.report(verdict);
    shell_.finish(code);
}

}  // namespace zenvor::flow
