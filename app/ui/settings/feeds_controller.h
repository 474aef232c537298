#pragma once

#include "app/model/app_model.h"
#include "app/sources/feed_calendar_reader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The "Add calendar by address" part of the Calendars card: the feeds with their state, and
// adding (checked by a first fetch), renaming, refreshing and removing them. The address is taken
// once and handed to the feed source; nothing here keeps, shows or logs it: a feed is shown by its
// name and host.
class FeedsController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Calendars by address can be added here (the application reads them).
    Q_PROPERTY(bool available READ available NOTIFY modelChanged)
    // [{name, shown, status, failed}], in list order.
    Q_PROPERTY(QVariantList feeds READ feeds NOTIFY feedsChanged)
    // A first fetch of an address is under way.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    // Why the last add, rename or removal failed; "" after one that worked.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit FeedsController(QObject* parent = nullptr);

    [[nodiscard]] AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    // For tests and screens without a model: the feed source itself.
    void setReader(FeedCalendarReader* reader);

    [[nodiscard]] bool available() const { return m_reader != nullptr; }
    [[nodiscard]] QVariantList feeds() const;
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] const QString& problem() const { return m_problem; }

    Q_INVOKABLE void add(const QString& name, const QString& address);
    Q_INVOKABLE void rename(const QString& name, const QString& newName);
    Q_INVOKABLE void refresh(const QString& name);
    Q_INVOKABLE void remove(const QString& name);

Q_SIGNALS:
    void modelChanged();
    void feedsChanged();
    void checkingChanged();
    void problemChanged();
    // A feed was added: the form may clear.
    void added();

private:
    QCoro::Task<> runAdd(QString name, QString address);
    QCoro::Task<> runRename(QString name, QString newName);
    QCoro::Task<> runRemove(QString name);
    void setProblem(const QString& problem);

    QPointer<AppModel> m_model;
    QPointer<FeedCalendarReader> m_reader;
    bool m_checking = false;
    QString m_problem;
};
