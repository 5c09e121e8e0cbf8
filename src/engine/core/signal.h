// A list of callbacks an object raises to tell whoever listens that something happened, without
// knowing who listens: the owner calls down to what it owns and signals up to the rest.
// Callbacks run in the order they were connected.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace td {

template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    void Connect(Slot slot) {
        if (slot) slots_.push_back(std::move(slot));
    }
    void DisconnectAll() { slots_.clear(); }
    size_t size() const { return slots_.size(); }

    // A slot connected while the signal is raised first hears the next one.
    void Emit(Args... args) const {
        const size_t n = slots_.size();
        for (size_t i = 0; i < n; ++i) slots_[i](args...);
    }

private:
    std::vector<Slot> slots_;
};

}  // namespace td
