#pragma once
// The page answers by number: each kind of object the page serves (cameras, calls,
// frames, decoders) keeps its live members in one table, so that an answer for an
// object that is gone finds nothing and is dropped.
#include <map>

namespace zenvor::browser {

template <class T>
class LiveTable {
public:
    int add(T* object) {
        const int id = next_++;
        members_[id] = object;
        return id;
    }
    void remove(int id) { members_.erase(id); }
    T* find(int id) const {
        auto it = members_.find(id);
        return it == members_.end() ? nullptr : it->second;
    }

private:
    std::map<int, T*> members_;
    int next_ = 1;
};

}  // namespace zenvor::browser
