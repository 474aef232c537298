#pragma once

// The alert's attention sound. A missing sound or sound system is silently skipped.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};
