#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Where the dictionary page asks the user for a JSON file to import or a
// place to export to; tests answer without a dialog.
class DictionaryFileChooser
{
public:
    virtual ~DictionaryFileChooser() = default;
    // The chosen path, or nothing when cancelled or `parent` went away.
    virtual QCoro::Task<std::optional<QString>> chooseImport(QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseExport(QString proposedName,
                                                             QWidget *parent) = 0;
};

// The desktop's file dialogs, free-standing over the page's window, blocking
// nothing while they are open.
class DialogDictionaryFileChooser : public DictionaryFileChooser
{
public:
    QCoro::Task<std::optional<QString>> chooseImport(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> chooseExport(QString proposedName,
                                                     QWidget *parent) override;
};
