// A list of callbacks an object raises to tell whoever listens that something happened, without
// knowing who listens: the owner calls down to what it owns and signals up to the rest.
// Callbacks run in the order they were connected.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace td {

// What Connect returns, to disconnect that one slot later; 0 is no connection.
using SignalConnection = size_t;

template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    SignalConnection Connect(Slot slot) {
        if (!slot) return 0;
        // While raised, the list being walked must not move: a new slot waits until the end.
        (emitting_ ? pending_ : slots_).push_back({++lastId_, std::move(slot), true});
        return lastId_;
    }
    // Removes one slot; a slot disconnected while the signal is raised is not called after.
    void Disconnect(SignalConnection connection) {
        for (auto* list : {&slots_, &pending_})
            for (Entry& e : *list)
                if (e.id == connection && connection != 0) e.live = false;
        if (emitting_ == 0) Compact();
    }
    void DisconnectAll() {
        for (auto* list : {&slots_, &pending_})
            for (Entry& e : *list) e.live = false;
        if (emitting_ == 0) Compact();
    }
    size_t size() const {
        size_t n = 0;
        for (const auto* list : {&slots_, &pending_})
            for (const Entry& e : *list) n += e.live;
        return n;
    }

    // A slot connected while the signal is raised first hears the next one.
    void Emit(Args... args) const {
        ++emitting_;
        const size_t n = slots_.size();
        for (size_t i = 0; i < n; ++i)
            if (slots_[i].live) slots_[i].slot(args...);
        if (--emitting_ == 0) Compact();
    }

private:
    struct Entry {
        SignalConnection id = 0;
        Slot slot;
        // Off once disconnected; the slot itself goes only when no raise is running, since a
        // slot may disconnect itself while it runs.
        bool live = true;
    };
    void Compact() const {
        std::erase_if(slots_, [](const Entry& e) { return !e.live; });
        for (Entry& e : pending_)
            if (e.live) slots_.push_back(std::move(e));
        pending_.clear();
    }
    // Mutable so a slot may connect or disconnect while a const Emit runs.
    mutable std::vector<Entry> slots_;
    mutable std::vector<Entry> pending_;
    mutable int emitting_ = 0;
    SignalConnection lastId_ = 0;
};

}  // namespace td
