#include "app/alert/takeover_item.h"

TakeoverItem::TakeoverItem(QQuickItem* parent) : QQuickItem(parent) {
    // A focus scope, as QML's FocusScope: focus given to the view goes on to the child within
    // that asked for it.
    setFlag(ItemIsFocusScope);
}

void TakeoverItem::setMeeting(const TakeoverMeeting& meeting) {
    m_meeting = meeting;
    Q_EMIT eventChanged();
}
