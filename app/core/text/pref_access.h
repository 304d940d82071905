#pragma once
// A small key-value preference access used by the UI language and the text scale. The default
// goes to the application's preference store; tests install an in-memory one.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace quilta {

class Prefs;

class QUILTA_APP_EXPORT PrefAccess {
public:
    virtual ~PrefAccess();
    // The stored value, or an invalid QVariant when the key is absent. May throw on a store failure.
    virtual QVariant get(const QString& key) = 0;
    virtual void set(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    // The access in use (the INI-file default until another one is installed).
    static PrefAccess& I();
    static void install(std::shared_ptr<PrefAccess> access);
    static void resetForTest();
};

// Keeps the values in memory only; for tests and as a stand-in when nothing may be written.
class QUILTA_APP_EXPORT MemoryPrefAccess : public PrefAccess {
public:
    QVariant get(const QString& key) override;
    void set(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    QVariantHash values_;
};

// The application's preference store (`Prefs`), or a store of its own at the given path.
// Values are kept as their text form.
class QUILTA_APP_EXPORT SettingsPrefAccess : public PrefAccess {
public:
    explicit SettingsPrefAccess(QString path = {});
    ~SettingsPrefAccess() override;
    QVariant get(const QString& key) override;
    void set(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QString path() const;

private:
    Prefs& store();
    QString path_;
    std::unique_ptr<Prefs> own_;
};

}  // namespace quilta
