#pragma once

#include "model/Configuration.h"
#include "operations/TransmitterOperations.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Every parameter's value text (none where it has no value), by catalogue
// position, so that it can be compared with any configuration's parameters.
class TValueSet {
public:
    static TValueSet Take(const TConfiguration &AConfiguration);
    // Gives AConfiguration these values, in one update bracket.
    void Apply(TConfiguration &AConfiguration) const;
    std::optional<QString> Value(const TConfiguration &AConfiguration, const TParameter *AParameter) const;

private:
    QList<std::optional<QString>> FValues;
};

// Puts every value back as it was when the guard was made, when it ends,
// and the configuration's unmodified state with them.
class TValueGuard {
public:
    explicit TValueGuard(TConfiguration &AConfiguration)
        : FConfiguration(AConfiguration), FValues(TValueSet::Take(AConfiguration)),
          FModified(AConfiguration.Modified()) {}
    ~TValueGuard();
    TValueGuard(const TValueGuard &) = delete;
    TValueGuard &operator=(const TValueGuard &) = delete;

private:
    TConfiguration &FConfiguration;
    TValueSet FValues;
    bool FModified;
};

enum TCompareState { crEqual, crDiffers, crUnreadable };

// One transmitter parameter side by side: the transmitter's (or another
// file's) value, the work configuration's and the factory default.
struct TCompareRow {
    TParameter *Parameter;
    std::optional<QString> Device; // none: the transmitter gave no value that can be shown
    QString WorkFile;
    QString Default;
    TCompareState State;
};

// The parameters the change query writes with the current options, in its
// order: what the options hide (output selection, linear input, input
// selection) is neither compared nor written.
QList<TParameter *> ComparedParameters(TConfiguration &AConfiguration);

// The rows of ComparedParameters: AnOther's values against the work
// configuration's.
QList<TCompareRow> CompareRows(TConfiguration &AConfiguration, const TValueSet &AnOther);

// Runs the commands as one chain on AOperations; true when it completed and
// the transmitter reports no corrupted parameters. A runner may raise.
using TChainRunner = std::function<bool(std::initializer_list<TTransmitterCommand> ACommands)>;

// Reads the transmitter's configuration with the load query into a snapshot
// (a complete value set: the work configuration's options and everything
// else, with the transmitter's values). The work configuration keeps its
// values and its modified state. None when the read failed.
std::optional<TValueSet> ReadTransmitterSnapshot(TConfiguration &AConfiguration, const TChainRunner &ARun);

// Where the as-found copy of the transmitter's configuration goes:
// AFolder/<work file name>-<UTC yyyyMMdd-HHmmss>.trs.
QString AsFoundFileName(const QString &AFolder, const QString &AWorkFileName, const QDateTime &ATime);
// The as-found folder beside the work file; empty when the work file has no
// folder.
QString AsFoundFolderBeside(const QString &AWorkFileName);

// The as-found folder in the program's data folder, where the copy goes
// when the work file's folder takes none; empty when there is no data folder.
QString AsFoundDataFolder();

// Saves ASnapshot as a complete work file (what a download into the work
// file would write) into the first of AFolders where that succeeds, and
// returns its name. Raises when none takes it: nothing must be written to
// the transmitter then.
QString SaveAsFoundCopy(TConfiguration &AConfiguration, const TValueSet &ASnapshot, const QStringList &AFolders,
                        const QDateTime &ATime);

enum TWriteResult {
    wrWritten,   // the transmitter holds the work file's value
    wrKept,      // it still holds the value it had before
    wrOther,     // it holds something else
    wrUnverified // the read-back failed: nothing is known
};

struct TWriteRow {
    TParameter *Parameter;
    QString Wanted;
    std::optional<QString> ReadBack;
    TWriteResult Result;
};

// Writes the chosen parameters (with the work configuration's values, the
// change query's request lines, in its order), then reads back exactly those
// parameters and the error code, also when the write failed half-way, and
// classifies each from the read-back against ABefore (the snapshot the
// choice was made on). The work configuration keeps its values.
QList<TWriteRow> WriteSelected(TConfiguration &AConfiguration, TTransmitterOperations &AOperations,
                               const TChainRunner &ARun, const QList<TParameter *> &AChosen, const TValueSet &ABefore);
