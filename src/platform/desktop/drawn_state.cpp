/*
 * Tells whether a widget tree would look different from the last time a change was reported. A
 * walk over the visible tree writes the drawn properties into one string of bytes and gathers
 * pointers to the pictures. The bytes are compared first and the pixels only if the bytes agree,
 * since pixels cost far more. On a difference the new bytes and copies of the pictures become the
 * next basis. A property that a painter starts to use must also be added in AddOwn, or its changes
 * go unnoticed.
 */
#include "platform/desktop/drawn_state.h"

#include <cstring>
#include <type_traits>

#include "platform/engine/widgets.h"

namespace zenvor::desktop {
namespace {

// The drawn properties as bytes; texts carry their length so that no two trees
// give the same record.
class Record {
public:
    // Values are compared by their bytes, so 0.0 and -0.0 count as different, which costs no more
    // than a repaint.
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // Without the length, "ab" followed by "c" would give the same bytes as "a" followed by "bc".
    void add(const std::string& text) {
        add(text.size());
        bytes_ += text;
    }
    void add(const void* pointer) { add(reinterpret_cast<std::uintptr_t>(pointer)); }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// The pictures still belong to the widgets, so a walk must not be kept beyond the call that made
// it.
struct Walk {
    Record record;
    std::vector<const cv::Mat*> pictures;
};

void AddOwn(Walk& walk, const Widget& w) {
    Record& r = walk.record;
    // The kind comes first, so a widget replaced by one of another kind with equal values still
    // shows as a change.
    r.add(std::string(w.kind()));
    r.add(w.place);
    r.add(w.pivot);
    if (const auto* g = dynamic_cast<const Group*>(&w)) {
        r.add(g->opacity);
    } else if (const auto* l = dynamic_cast<const Label*>(&w)) {
        r.add(l->text);
        r.add(l->fontSize);
        r.add(l->align);
        // Components of real colours start at 0, so -1 can mark a label that has none.
        r.add(l->color.value_or(std::array<double, 4>{-1, -1, -1, -1}));
    } else if (const auto* p = dynamic_cast<const Picture*>(&w)) {
        r.add(p->image);
        r.add(p->color);
    } else if (const auto* raw = dynamic_cast<const RawPicture*>(&w)) {
        // Recorded separately, so that no value and a value of 0 stay different.
        r.add(raw->viewHalfHeight.has_value());
        r.add(raw->viewHalfHeight.value_or(0));
        walk.pictures.push_back(&raw->picture);
    } else if (const auto* b = dynamic_cast<const Button*>(&w)) {
        r.add(b->text);
        r.add(b->interactable);
    } else if (const auto* t = dynamic_cast<const TextInput*>(&w)) {
        r.add(t->text);
        r.add(t->placeholder);
        r.add(t->password);
    } else if (const auto* s = dynamic_cast<const Slider*>(&w)) {
        r.add(s->value);
        r.add(s->min);
        r.add(s->max);
    } else if (const auto* o = dynamic_cast<const Toggle*>(&w)) {
        r.add(o->isOn);
        r.add(o->text);
    } else if (const auto* v = dynamic_cast<const ScrollView*>(&w)) {
        r.add(v->contentHeight);
        r.add(v->position);
    }
}

// What the painter skips (inactive widgets, the inside of transparent groups) is
// left out, so changes there cost nothing.
void AddTree(Walk& walk, const Widget& w) {
    walk.record.add(w.active);
    if (!w.active) return;
    AddOwn(walk, w);
    if (const auto* g = dynamic_cast<const Group*>(&w); g != nullptr && g->opacity <= 0) return;
    // The count fixes the nesting: a widget moved from one group to its neighbour changes the
    // record even if the drawing order stays the same.
    walk.record.add(w.children().size());
    for (const auto& child : w.children()) AddTree(walk, *child);
}

bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    if (a.size() != b.size() || a.type() != b.type()) return false;
    const size_t rowBytes = a.cols * a.elemSize();
    // Compared row by row because the rows of a picture cut from a larger one do not follow each
    // other directly in memory.
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), rowBytes) != 0) return false;
    return true;
}

}  // namespace

bool DrawnState::changed(const Widget& root, const PaintState& state, std::uint64_t scene) {
    Walk walk;
    walk.record.add(scene);
    // The addresses only identify the widgets and are never followed.
    walk.record.add(static_cast<const void*>(state.pressed));
    walk.record.add(static_cast<const void*>(state.editing));
    AddTree(walk, root);

    bool different = first_ || walk.record.bytes() != properties_ || walk.pictures.size() != pictures_.size();
    // Equal counts were checked above, so the index fits both lists, and the loop stops at the
    // first picture that differs.
    for (size_t i = 0; !different && i < walk.pictures.size(); ++i)
        different = !SamePixels(*walk.pictures[i], pictures_[i]);
    if (!different) return false;

    first_ = false;
    properties_ = std::move(walk.record.bytes());
    // Entries that remain keep their buffers, which copyTo reuses while size and type match.
    pictures_.resize(walk.pictures.size());
    // A copy, not a share: a scene may draw into the very buffer it shows.
    for (size_t i = 0; i < walk.pictures.size(); ++i) walk.pictures[i]->copyTo(pictures_[i]);
    return true;
}

}  // namespace zenvor::desktop
