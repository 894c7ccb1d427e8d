#pragma once

#include "services/custom/task_queue/kx_priority.h"

#include <QList>

#include <algorithm>
#include <stdexcept>

// One list of items per priority level. Seen as a whole it is the level lists joined, highest
// level first, each in the order of adding. Every item is added at the middle level, so the
// joined view is simply the order of adding.
template <typename T> class KXPriorityList final
{
public:
    void add(T item) { lists_[index(KXPriority::middle)].append(std::move(item)); }

    bool isEmpty() const
    {
        return std::all_of(lists_.begin(), lists_.end(), [](const QList<T>& list) { return list.isEmpty(); });
    }
    bool isNotEmpty() const { return !isEmpty(); }

    qsizetype size() const
    {
        qsizetype total = 0;
        for (const QList<T>& list : lists_)
            total += list.size();
        return total;
    }

    const T& first() const { return (*this)[0]; }

    // The item at `position` of the joined view; std::out_of_range beyond its end.
    const T& operator[](qsizetype position) const
    {
        if (position >= 0) {
            for (const QList<T>& list : lists_) {
                if (position < list.size())
                    return list[position];
                position -= list.size();
            }
        }
        throw std::out_of_range("KXPriorityList index out of range");
    }

    // Takes the first occurrence of `item` out of each level.
    void remove(const T& item)
    {
        for (QList<T>& list : lists_)
            list.removeOne(item);
    }

    // Takes every item that passes `test` out of each level; returns how many went.
    template <typename Predicate> qsizetype removeWhere(Predicate test)
    {
        qsizetype removed = 0;
        for (QList<T>& list : lists_)
            removed += list.removeIf(test);
        return removed;
    }

    QList<T> items(KXPriority priority) const { return lists_[index(priority)]; }

private:
    static constexpr std::size_t index(KXPriority priority) { return static_cast<std::size_t>(priority); }
    std::array<QList<T>, allKXPriorities.size()> lists_;
};
