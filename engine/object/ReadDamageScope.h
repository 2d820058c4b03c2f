// Damage found while an object's text is read, for a reader that keeps such a file aside as
// unreadable (the player's own statistics) instead of ending the process or dropping data quietly.
#pragma once

// While a scope lives on this thread, what would end the process with its report (a class that
// cannot be used where the text names it, a "{" where a line belongs) and what would otherwise be
// dropped quietly (an array count the text cannot hold, objects nested beyond the limit) mark it
// damaged, and the read passes over that part or gives up. Without a scope, definition files keep
// their reports.
class CReadDamageScope {
public:
    CReadDamageScope();
    ~CReadDamageScope();
    CReadDamageScope(const CReadDamageScope&) = delete;
    CReadDamageScope& operator=(const CReadDamageScope&) = delete;

    bool IsDamaged() const { return damaged; }

    // Marks the innermost scope of this thread damaged; false when no scope lives, so that the
    // reader reports as it always did.
    static bool Mark();

private:
    CReadDamageScope* outer;
    bool damaged = false;
};
