#pragma once

// The source of "now" for everything that schedules: seconds since 1970 (UTC) with a fraction.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual double now() const = 0;
};

// The wall clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] double now() const override;
};

// A clock that moves only when told to, for tests.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double now = 0) : m_now(now) {}

    [[nodiscard]] double now() const override { return m_now; }
    void set(double now) { m_now = now; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};
