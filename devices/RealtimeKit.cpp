/*
 * Talks to the service over the system bus in blocking calls: two property reads give its limits,
 * one method call asks for the scheduling. These requests share one helper, which turns a missing
 * application object, an absent bus or an error reply into false.
 */
#include "devices/RealtimeKit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace corvalen {
namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int kTimeoutMs = 1000;

// Qt's bus connections need the application object; a program without one asks nothing.
bool Call(QDBusMessage& message, QDBusMessage& reply) {
  if (!QCoreApplication::instance()) return false;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  // A time-out also comes back as an error message, so the type check covers it along with a
  // refusal.
  reply = bus.call(message, QDBus::Block, kTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool Property(const QString& name, qlonglong& value) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  message << kService << name;
  QDBusMessage reply;
  if (!Call(message, reply) || reply.arguments().isEmpty()) return false;
  bool ok = false;
  // Get wraps its answer in a D-Bus variant, which has to be unwrapped before the number can be
  // read.
  value = reply.arguments().first().value<QDBusVariant>().variant().toLongLong(&ok);
  return ok;
}

}  // namespace

bool ReadRealtimeKitLimits(int& maxPriority, int64_t& maxRealTimeUs) {
  qlonglong priority = 0, rtTime = 0;
  if (!Property(QStringLiteral("MaxRealtimePriority"), priority) ||
      !Property(QStringLiteral("RTTimeUSecMax"), rtTime))
    return false;
  // Written only after both reads succeeded, so on false the caller's values are untouched.
  maxPriority = static_cast<int>(priority);
  maxRealTimeUs = rtTime;
  return true;
}

bool AskRealtimeKitForRealTime(uint64_t threadId, uint32_t priority) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                        QStringLiteral("MakeThreadRealtime"));
  // The argument types make up the call's D-Bus signature, here "tu": 64-bit, then 32-bit
  // unsigned.
  message << QVariant::fromValue<qulonglong>(threadId) << QVariant::fromValue<uint>(priority);
  QDBusMessage reply;
  return Call(message, reply);
}

}  // namespace corvalen
