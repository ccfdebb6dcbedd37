// Where the console's text stands in its window, as a log view keeps it: at
// the newest line while the user has not scrolled back; where the user left
// it while they read older lines; at the newest again once they scroll down
// to it.
#pragma once

#include <algorithm>

class CLogScroll {
public:
    // The text is total pixels tall, the window shows page of them: the top
    // line shown follows the end when it did.
    void Fit(int total, int page)
    {
        m_total = std::max(0, total);
        m_page = std::max(0, page);
        m_top = m_follow ? Last() : std::clamp(m_top, 0, Last());
    }
    // The user moves the view to show from top on (scroll bar, wheel, keys).
    void MoveTo(int top)
    {
        m_top = std::clamp(top, 0, Last());
        m_follow = m_top >= Last();
    }
    void MoveBy(int delta) { MoveTo(m_top + delta); }
    int Top() const { return m_top; }
    int Last() const { return std::max(0, m_total - m_page); }
    int Total() const { return m_total; }
    int Page() const { return m_page; }
    bool Following() const { return m_follow; }

private:
    int m_total = 0, m_page = 0, m_top = 0;
    bool m_follow = true;
};
