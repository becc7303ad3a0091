/*
 * Turns a widget tree into JSON for the page and finds the widget behind an id. SceneTreeJson
 * walks the active widgets depth first, giving each an id made of child indices and adding the
 * fields of its kind. Raw pictures appear in the JSON by id, size and serial, while their widgets
 * go into a list indexed by that id. WidgetById follows a widget's id down from the root again, so
 * both must count children the same way.
 */
#include "platform/browser/scene_tree.h"

#include <algorithm>
#include <charconv>

#include <opencv2/imgproc.hpp>

namespace zenvor::browser {
namespace {

using nlohmann::json;

json Color(const std::array<double, 4>& c) { return json::array({c[0], c[1], c[2], c[3]}); }

// A scroll view's content height when its layout gives none: its lowest child.
double EffectiveContentHeight(const ScrollView& view) {
    double content = view.contentHeight;
    if (content > 0) return std::max(content, view.place.h);
    for (const auto& c : view.children()) {
        if (!c->active) continue;
        // Places are given at the pivot, so the top edge lies pivot.y heights above it: y = 100, h
        // = 40 and pivot.y = 0.5 give top 80 and bottom 120.
        const double top = c->place.y - c->pivot.y * c->place.h;
        double bottom = top + c->place.h;
        if (const auto* grid = dynamic_cast<const ListGrid*>(c.get()))
            bottom = std::max(bottom, top + grid->contentHeight());
        content = std::max(content, bottom);
    }
    return std::max(content, view.place.h);
}

void KindFields(const Widget& w, json& out, std::vector<TreePicture>& pictures) {
    // The first cast that fits decides, so a kind derived from another one here has to be tested
    // before it.
    if (const auto* g = dynamic_cast<const Group*>(&w)) {
        out["opacity"] = g->opacity;
        out["blocksInput"] = g->blocksInput;
    } else if (const auto* l = dynamic_cast<const Label*>(&w)) {
        out["text"] = l->text;
        out["fontSize"] = l->fontSize;
        out["align"] = l->align;
        if (l->color) out["color"] = Color(*l->color);
    } else if (const auto* p = dynamic_cast<const Picture*>(&w)) {
        out["image"] = p->image;
        out["color"] = Color(p->color);
    } else if (const auto* r = dynamic_cast<const RawPicture*>(&w)) {
        if (r->picture.empty() || (r->picture.channels() != 3 && r->picture.channels() != 4) ||
            r->picture.depth() != CV_8U) {
            // A null picture takes no entry in the list, so the ids of the others stay equal to
            // their indices.
            out["picture"] = nullptr;
        } else {
            const std::uint64_t serial = PictureSerial(r->picture);
            out["picture"] = {{"id", static_cast<int>(pictures.size())},
                              {"width", r->picture.cols},
                              {"height", r->picture.rows},
                              {"serial", serial}};
            // The entry borrows the widget, so the list is usable only while the tree it came from
            // lives.
            pictures.push_back({r, serial});
        }
        if (r->viewHalfHeight) out["viewHalfHeight"] = *r->viewHalfHeight;
    } else if (const auto* b = dynamic_cast<const Button*>(&w)) {
        out["text"] = b->text;
        out["interactable"] = b->interactable;
    } else if (const auto* t = dynamic_cast<const TextInput*>(&w)) {
        out["text"] = t->text;
        out["placeholder"] = t->placeholder;
        out["password"] = t->password;
    } else if (const auto* s = dynamic_cast<const Slider*>(&w)) {
        out["value"] = s->value;
        out["min"] = s->min;
        out["max"] = s->max;
    } else if (const auto* t = dynamic_cast<const Toggle*>(&w)) {
        out["isOn"] = t->isOn;
        out["text"] = t->text;
    } else if (const auto* v = dynamic_cast<const ScrollView*>(&w)) {
        out["contentHeight"] = EffectiveContentHeight(*v);
        out["position"] = v->position;
    } else if (const auto* g = dynamic_cast<const ListGrid*>(&w)) {
        out["cellWidth"] = g->cellWidth;
        out["cellHeight"] = g->cellHeight;
        out["spacing"] = g->spacing;
        out["columns"] = g->columns;
    }
}

json WidgetJson(const Widget& w, const std::string& id, std::vector<TreePicture>& pictures) {
    const Rect& r = w.place;
    json out = {{"kind", std::string(w.kind())},
                {"name", w.name()},
                {"id", id},
                {"rect", json::array({r.x - w.pivot.x * r.w, r.y - w.pivot.y * r.h, r.w, r.h})},
                {"shown", IsShown(w)},
                {"touchable", TakesInput(w)}};
    KindFields(w, out, pictures);
    json children = json::array();
    const auto& kids = w.children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Inactive children are left out, yet i still counts them: with child 0 inactive, the next
        // one keeps the id "1", which WidgetById looks up among all children.
        if (!kids[i]->active) continue;
        // The root's id is empty, so its children get no leading slash, which WidgetById would
        // reject as an empty step.
        const std::string childId = id.empty() ? std::to_string(i) : id + "/" + std::to_string(i);
        children.push_back(WidgetJson(*kids[i], childId, pictures));
    }
    out["children"] = std::move(children);
    return out;
}

}  // namespace

json SceneTreeJson(const SceneTreeHeader& header, const Widget& root, std::vector<TreePicture>& pictures) {
    pictures.clear();
    return {{"scene", header.scene},
            {"sceneSerial", header.sceneSerial},
            {"canvas", json::array({header.canvasWidth, header.canvasHeight})},
            {"failures", header.failures},
            {"failure", header.failure},
            {"root", WidgetJson(root, "", pictures)}};
}

Widget* WidgetById(Widget& root, std::string_view id) {
    Widget* at = &root;
    while (!id.empty()) {
        const std::size_t slash = id.find('/');
        const std::string_view step = id.substr(0, slash);
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
        // from_chars stops at the first character that is no digit, so "3x" parses as 3 and only
        // the end check rejects it.
        if (error != std::errc() || end != step.data() + step.size() || step.empty()) return nullptr;
        if (index >= at->children().size()) return nullptr;
        at = at->children()[index].get();
        if (slash == std::string_view::npos) break;
        id = id.substr(slash + 1);
        if (id.empty()) return nullptr;  // "0/": a step with no index
    }
    return at;
}

std::uint64_t PictureSerial(const cv::Mat& picture) {
    // FNV-1a over the buffer's address, the shape and a 32 x 32 grid of pixels.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(reinterpret_cast<std::uintptr_t>(picture.data));
    // Columns go in the upper half and rows in the lower, so 640 x 480 and 480 x 640 mix different
    // values.
    mix(static_cast<std::uint64_t>(picture.cols) << 32 | static_cast<std::uint32_t>(picture.rows));
    mix(static_cast<std::uint64_t>(picture.type()));
    const int steps = 32;
    const std::size_t pixel = picture.elemSize();
    for (int gy = 0; gy < steps; ++gy) {
        // Spreads the samples from the first row to the last: with 480 rows, gy = 0, 1 and 31 give
        // rows 0, 15 and 479. Fewer than 32 rows are sampled repeatedly. The picture must not be
        // empty, which KindFields checks before it asks for a serial.
        const int y = (picture.rows - 1) * gy / (steps - 1);
        const unsigned char* row = picture.ptr<unsigned char>(y);
        for (int gx = 0; gx < steps; ++gx) {
            const int x = (picture.cols - 1) * gx / (steps - 1);
            std::uint64_t v = 0;
            for (std::size_t b = 0; b < pixel && b < 8; ++b) v = v << 8 | row[x * pixel + b];
            mix(v);
        }
    }
    // Keep it exact in JavaScript's numbers.
    return h & ((1ull << 53) - 1);
}

void ToPackedRgba(const cv::Mat& picture, cv::Mat& out) {
    // RGB gets an alpha of 255 in a buffer of its own. RGBA without gaps is not copied: out shares
    // its buffer, so a later write into the picture shows in out too.
    if (picture.channels() == 3) cv::cvtColor(picture, out, cv::COLOR_RGB2RGBA);
    else if (picture.isContinuous()) out = picture;
    else picture.copyTo(out);
}

}  // namespace zenvor::browser
