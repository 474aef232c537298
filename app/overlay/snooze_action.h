#pragma once

#include "core/snooze_choice.h"

#include <functional>
#include <type_traits>
#include <utility>

// What the alert's snooze does, given how long the user chose. Called without a choice it is the
// alert's own button, "Remind me in 30 seconds"; an action that does not care for the choice may
// be given as a plain callable.
class SnoozeAction {
public:
    SnoozeAction() = default;
    template <typename F>
    requires std::is_invocable_v<F&, SnoozeChoice> SnoozeAction(F action)
        : m_action(std::move(action)) {}
    template <typename F>
    requires(!std::is_invocable_v<F&, SnoozeChoice> && std::is_invocable_v<F&> &&
             !std::is_same_v<std::decay_t<F>, SnoozeAction>) SnoozeAction(F action)
        : m_action([action = std::move(action)](SnoozeChoice) mutable { action(); }) {}

    void operator()(SnoozeChoice choice) const {
        if (m_action)
            m_action(choice);
    }
    void operator()() const { (*this)(SnoozeChoice::thirtySeconds); }
    explicit operator bool() const { return static_cast<bool>(m_action); }

private:
    std::function<void(SnoozeChoice)> m_action;
};
