#include "shell/server_link_watch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace shell {

namespace {

// The inodes of the process's sockets ("socket:[123]" among its descriptors).
QSet<QByteArray> socketInodes(qint64 pid) {
  QSet<QByteArray> inodes;
  const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QByteArray target = QFile::encodeName(QFileInfo(folder + u'/' + name).symLinkTarget());
    // symLinkTarget() makes the link's text a path: take the part after "socket:[".
    const qsizetype at = target.indexOf("socket:[");
    if (at < 0) continue;
    const qsizetype end = target.indexOf(']', at);
    if (end > at) inodes.insert(target.mid(at + 8, end - at - 8));
  }
  return inodes;
}

}  // namespace

ServerLinkWatch::Link ServerLinkWatch::linkOf(qint64 pid) {
  const QSet<QByteArray> inodes = socketInodes(pid);
  if (inodes.isEmpty()) return Link::None;
  bool held = false;
  for (const char* table : {"tcp", "tcp6"}) {
    QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // "sl local rem st queues timer retransmits uid timeout inode ...", a heading line first.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QList<QByteArray> fields = lines[i].simplified().split(' ');
      if (fields.size() < 10 || !inodes.contains(fields[9])) continue;
      if (fields[3] == "01") return Link::Open;  // ESTABLISHED
      held = true;
    }
  }
  return held ? Link::Closed : Link::None;
}

bool ServerLinkWatch::cutOff() {
  if (linkOf(pid_) == Link::Open) {
    seenOpen_ = true;
    withoutLink_.invalidate();
    return false;
  }
  if (!seenOpen_) return false;
  if (!withoutLink_.isValid()) withoutLink_.start();
  return withoutLink_.elapsed() >= graceMs_;
}

}  // namespace shell
