// An ordered list of pointers that may own its elements, the container the
// toolkit's classes keep their children, buttons and entries in.  Owning is
// a switch (off by default) as the toolkit's lists expect; the list never
// copies itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

template <class T> class xPtrList {
  public:
    xPtrList() = default;
    xPtrList(const xPtrList&) = delete;
    xPtrList& operator=(const xPtrList&) = delete;
    ~xPtrList() { clear(); }

    void setAutoDelete(bool on) { owning_ = on; }
    bool autoDelete() const { return owning_; }

    std::size_t count() const { return items_.size(); }
    bool isEmpty() const { return items_.empty(); }
    T* at(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    T* first() const { return items_.empty() ? nullptr : items_.front(); }
    T* last() const { return items_.empty() ? nullptr : items_.back(); }
    bool contains(const T* item) const { return indexOf(item) >= 0; }
    long indexOf(const T* item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : long(it - items_.begin());
    }

    void append(T* item) { items_.push_back(item); }
    void prepend(T* item) { items_.insert(items_.begin(), item); }
    // Inserts in front of `before`; appends when `before` is not listed.
    void insertBefore(T* item, const T* before) {
        auto it = std::find(items_.begin(), items_.end(), before);
        items_.insert(it, item);
    }
    // Sorted insertion: in front of the first entry that does not sort
    // below the new one, so equal entries keep their order of arrival.
    void inSort(T* item, const std::function<bool(const T&, const T&)>& less) {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const T* e) { return !less(*e, *item); });
        items_.insert(it, item);
    }

    // Takes the item out without deleting it; false when it is not listed.
    bool take(const T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    // Takes the item out and deletes it when the list owns its elements.
    bool remove(T* item) {
        if (!take(item)) return false;
        if (owning_) delete item;
        return true;
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        if (owning_)
            for (T* e : old)
                delete e;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<T*> items_;
    bool owning_ = false;
};
