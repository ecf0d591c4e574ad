#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One option of a command: its name (and a short one), whether a value
// follows it, and a check of that value made as soon as it is read (the
// problem, or empty). A required option must be given a value.
struct TOption {
    const char *Name;
    bool TakesValue = false;
    QString (*Check)(const QString &AValue) = nullptr;
    const char *ShortName = nullptr;
    bool Required = false;
};

// How a command tells a mistake in its command line. All but the
// transmitter commands add a hint to --help to every mistake.
enum TUsageStyle {
    // A transmitter command: "-5" is an argument, not an option (an output
    // value may be negative); a wrong number of arguments is told once all
    // are read.
    usTransmitter,
    // A document: a second subject is refused as it comes; a missing one or
    // a missing required option is told once all are read.
    usDocument,
    // A listing (work files, the register): a wrong number of arguments is
    // told once all are read.
    usListing
};

// The command line one command takes.
struct TArgumentForm {
    const char *Command;
    TUsageStyle Style;
    QList<TOption> Options;
    // How many arguments beside the options, and what is told when there
    // are more ("only one work file, please") or fewer, or a required option
    // is missing ("a work file is needed").
    qsizetype MinPositional;
    qsizetype MaxPositional;
    const char *TooMany;
    const char *Needed = nullptr;
    // "--" ends the options: a file name may start with a dash.
    bool DashDashEndsOptions = false;
};

// A command line as read: the positional arguments and the options' values
// by their names (a flag's value is empty).
struct TArguments {
    QStringList Positional;
    QHash<QString, QString> Options;

    bool Has(const char *AName) const { return Options.contains(QLatin1String(AName)); }
    QString Value(const char *AName) const { return Options.value(QLatin1String(AName)); }
};

// The form of the command ACommand in the table of every command's options.
const TArgumentForm &ArgumentForm(const char *ACommand);

// The time --since names: a day ("2026-04-01", from local midnight) or an
// ISO 8601 time; invalid otherwise.
QDateTime SinceTime(const QString &AText);

// Reads AArgs as the command's form says; none after the usage error has
// been written.
std::optional<TArguments> ParseArguments(const TArgumentForm &AForm, const QStringList &AArgs);
