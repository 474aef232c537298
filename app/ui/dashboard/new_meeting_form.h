#pragma once

#include "app/model/app_model.h"
#include "core/new_meeting_rule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The add-meeting sheet's input and its saving. The sheet sets the fields and `now` (from the
// model's clock, on every recomputation); `valid` follows them by the same rule the model
// stores by.
class NewMeetingForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY changed)
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool linkRejected READ linkRejected NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The choices of length, in minutes.
    Q_PROPERTY(QList<int> durations READ durations CONSTANT)

public:
    explicit NewMeetingForm(QObject* parent = nullptr) : QObject(parent) {}

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    double start() const { return m_start; }
    void setStart(double start);
    int duration() const { return m_duration; }
    void setDuration(int minutes);
    const QString& link() const { return m_link; }
    void setLink(const QString& link);
    double now() const { return m_now; }
    void setNow(double now);
    bool valid() const {
        return NewMeetingRule::accepts(m_title, m_start, m_duration, m_link, m_now);
    }
    bool linkRejected() const { return NewMeetingRule::linkRejected(m_link); }
    bool saving() const { return m_saving; }
    static QList<int> durations() { return {15, 30, 45, 60, 90, 120}; }

    // Hands the input, untrimmed, to the model and announces `saved` once it has been handled
    // (stored or not). Does nothing while invalid or already saving.
    Q_INVOKABLE void save(AppModel* model);

Q_SIGNALS:
    void changed();
    void savingChanged();
    void saved();

private:
    QCoro::Task<> addTo(QPointer<AppModel> model);

    QString m_title;
    double m_start = 0;
    int m_duration = 30;
    QString m_link;
    double m_now = 0;
    bool m_saving = false;
};
