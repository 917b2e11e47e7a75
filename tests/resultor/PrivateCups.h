#pragma once

#include "TestFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <sys/stat.h>

// A print system of the test's own: a CUPS scheduler in the foreground with its configuration,
// spool and logs in a folder of its own, listening only on a socket there, and one queue,
// "ExamQueue", that writes what it is given (the PDF that Qt makes of the pages) to a file. The
// machine's own print system is neither used nor changed; the scheduler is stopped by its
// process when the object ends.
class PrivateCups {
public:
    static constexpr const char *QueueName = "ExamQueue";

    PrivateCups()
    {
        m_scheduler = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        m_lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
        if (m_scheduler.isEmpty() || m_lpstat.isEmpty()) {
            m_missing = QStringLiteral("CUPS is not installed (cupsd of cups-daemon, lpstat of cups-client)");
            return;
        }
        // The scheduler runs its filters as an unprivileged user, who must reach them.
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
        for (const char *folder :
             {"conf/ppd", "spool", "cache", "state", "logs", "temporary", "out", "bin/filter"})
            QDir().mkpath(m_folder.filePath(QString::fromLatin1(folder)));
        for (const char *part : {"backend", "daemon", "notifier", "monitor", "cgi-bin"})
            QFile::link(QStringLiteral("/usr/lib/cups/%1").arg(QLatin1String(part)),
                        m_folder.filePath(QStringLiteral("bin/%1").arg(QLatin1String(part))));
        configure();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(m_scheduler,
                        {QStringLiteral("-f"), QStringLiteral("-c"), m_folder.filePath("conf/cupsd.conf"),
                         QStringLiteral("-s"), m_folder.filePath("conf/cups-files.conf")});
        m_process.waitForStarted(30000);
        const QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(socket()) && m_process.state() == QProcess::Running
               && !deadline.hasExpired())
            QThread::msleep(50);
        if (!QFileInfo::exists(socket()))
            m_failure = QStringLiteral("cupsd did not start: %1 %2")
                            .arg(QString::fromLocal8Bit(m_process.readAll()), log());
    }
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;
    ~PrivateCups()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // Why there is no print system to test with, or why it did not start.
    QString missing() const { return m_missing; }
    QString failure() const { return m_failure; }

    // What CUPS_SERVER is to name for a program to print here.
    QString socket() const { return m_folder.filePath(QStringLiteral("cups.sock")); }
    // What the queue has written.
    QString printed() const { return m_folder.filePath(QStringLiteral("out/printed.pdf")); }

    // True once the queue holds no job and has written its file.
    bool waitForPrinted() const
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            QProcess lpstat;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("CUPS_SERVER"), socket());
            lpstat.setProcessEnvironment(environment);
            lpstat.start(m_lpstat, {QStringLiteral("-o"), QString::fromLatin1(QueueName)});
            lpstat.waitForFinished(30000);
            if (lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty()
                && QFileInfo(printed()).size() > 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The scheduler's log, for a failure's message.
    QString log() const { return QString::fromLocal8Bit(m_folder.read(QStringLiteral("logs/error_log"))); }

private:
    void configure()
    {
        const QString root = m_folder.path();
        m_folder.write(QStringLiteral("conf/cupsd.conf"), QStringLiteral(R"(Listen %1
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel warn
DefaultPolicy open
<Policy open>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
)")
                                                              .arg(socket())
                                                              .toUtf8());
        m_folder.write(QStringLiteral("conf/cups-files.conf"), QStringLiteral(R"(FileDevice Yes
ServerRoot %1/conf
ServerBin %1/bin
DataDir /usr/share/cups
RequestRoot %1/spool
CacheDir %1/cache
StateDir %1/state
TempDir %1/temporary
ErrorLog %1/logs/error_log
AccessLog %1/logs/access_log
PageLog %1/logs/page_log
Printcap %1/printcap
)")
                                                                   .arg(root)
                                                                   .toUtf8());
        m_folder.write(QStringLiteral("conf/printers.conf"), QStringLiteral(R"(<DefaultPrinter %1>
DeviceURI file://%2
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
)")
                                                                 .arg(QLatin1String(QueueName), printed())
                                                                 .toUtf8());
        // A queue without a filter writes nothing to a file; this one passes the job on as it came.
        m_folder.write(QStringLiteral("bin/filter/passthrough"), "#!/bin/sh\nexec cat ${6:+\"$6\"}\n");
        ::chmod(QFile::encodeName(m_folder.filePath(QStringLiteral("bin/filter/passthrough"))).constData(),
                0755);
        m_folder.write(QStringLiteral("conf/ppd/%1.ppd").arg(QLatin1String(QueueName)),
                       R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "EXAMQ.PPD"
*Manufacturer: "Exam suite"
*Product: "(Exam queue)"
*ModelName: "Exam queue"
*ShortNickName: "Exam queue"
*NickName: "Exam queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 passthrough"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd");
    }

    TestFolder m_folder;
    QString m_scheduler;
    QString m_lpstat;
    QString m_missing;
    QString m_failure;
    QProcess m_process;
};
