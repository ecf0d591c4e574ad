#include "register/RegisterRecorder.h"

#include "register/RegisterHistory.h"
#include "register/RegisterStore.h"

#include <QElapsedTimer>
#include <QUuid>

// The recorder's thread side: opens the registers on first use and again
// after a failure, so that a register that comes back is used again.
class TRegisterWriter : public QObject {
    Q_OBJECT
public:
    TRegisterWriter(const QString &ALocalPath, const QString &ASharedUri)
        : FLocalPath(ALocalPath), FSharedUri(ASharedUri)
    {
    }

    void Write(const TRegisterEvent &AnEvent)
    {
        try {
            Local().AddEvent(AnEvent, true);
        } catch (const ERegister &Error) {
            FLocal.reset();
            emit Problem(Error.Message());
            return;
        }
        emit Recorded(AnEvent.Uuid);
        // While the server is away, an event does not wait for it again at
        // once (a connection attempt may take seconds): the events queue up.
        if (!FLastFailure.isValid() || FLastFailure.hasExpired(RetryAfterMs))
            Push();
    }

    void Push()
    {
        if (FSharedUri.isEmpty())
            return;
        try {
            if (!FShared)
                FShared = TRegisterStore::OpenShared(FSharedUri);
            const int Count = PushQueued(Local(), *FShared);
            FLastFailure.invalidate();
            if (Count > 0)
                emit Pushed(Count);
        } catch (const ERegister &Error) {
            // The connection may be broken; the next push opens a new one.
            FShared.reset();
            FLastFailure.start();
            emit Problem(Error.Message());
        }
    }

    // Closes the connections on the thread that opened them.
    void Close()
    {
        FShared.reset();
        FLocal.reset();
    }

signals:
    void Recorded(const QString &AUuid);
    void Pushed(int ACount);
    void Problem(const QString &AMessage);

private:
    TRegisterStore &Local()
    {
        if (!FLocal)
            FLocal = TRegisterStore::OpenLocal(FLocalPath);
        return *FLocal;
    }

    static constexpr qint64 RetryAfterMs = 30000;

    QString FLocalPath;
    QString FSharedUri;
    QElapsedTimer FLastFailure;
    std::unique_ptr<TRegisterStore> FLocal;
    std::unique_ptr<TRegisterStore> FShared;
};

namespace {

TRegisterRecorder *ProgramRecorder = nullptr;

} // namespace

TRegisterRecorder *RegisterRecorder()
{
    return ProgramRecorder;
}

void SetRegisterRecorder(TRegisterRecorder *ARecorder)
{
    ProgramRecorder = ARecorder;
}

TRegisterRecorder::TRegisterRecorder(const QString &ALocalPath, const QString &ASharedUri, QObject *AParent)
    : QObject(AParent), FWriter(new TRegisterWriter(ALocalPath, ASharedUri))
{
    FWriter->moveToThread(&FThread);
    connect(&FThread, &QThread::finished, FWriter, &QObject::deleteLater);
    connect(FWriter, &TRegisterWriter::Recorded, this, &TRegisterRecorder::Recorded);
    connect(FWriter, &TRegisterWriter::Pushed, this, &TRegisterRecorder::Pushed);
    connect(FWriter, &TRegisterWriter::Problem, this, &TRegisterRecorder::Problem);
    FThread.setObjectName(QStringLiteral("register"));
    FThread.start();
    // At start: what earlier runs left queued goes first.
    Synchronize();
}

TRegisterRecorder::~TRegisterRecorder()
{
    QMetaObject::invokeMethod(FWriter, &TRegisterWriter::Close, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

QString TRegisterRecorder::Record(TRegisterEvent AnEvent)
{
    if (AnEvent.Uuid.isEmpty())
        AnEvent.Uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!AnEvent.Time.isValid())
        AnEvent.Time = QDateTime::currentDateTimeUtc();
    QMetaObject::invokeMethod(FWriter, [Writer = FWriter, AnEvent] { Writer->Write(AnEvent); });
    return AnEvent.Uuid;
}

void TRegisterRecorder::Synchronize()
{
    QMetaObject::invokeMethod(FWriter, &TRegisterWriter::Push);
}

void TRegisterRecorder::WaitForIdle()
{
    // The writer works through its queue in order: this runs after the rest.
    QMetaObject::invokeMethod(FWriter, [] {}, Qt::BlockingQueuedConnection);
}

#include "RegisterRecorder.moc"
