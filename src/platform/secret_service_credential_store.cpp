// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/secret_service_credential_store.h"

#include "platform/secret_transfer_cipher.h"
#include "platform/store_error.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDeadlineTimer>

// A secret as the service carries it: (session, parameters, value, content type).
struct SecretServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
// Lets the struct be stored in a QVariant, the form in which _createItem passes it to a call.
Q_DECLARE_METATYPE(SecretServiceSecret)

QDBusArgument &operator<<(QDBusArgument &argument, const SecretServiceSecret &secret)
{
    // The order and types of these four fields give the D-Bus signature (oayays). The reading
    // operator below has to keep the same order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

using Attributes = QMap<QString, QString>;
using Secrets = QMap<QDBusObjectPath, SecretServiceSecret>;

const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
// What an object path is when the service has no prompt or no object to give.
const QString noObject = QStringLiteral("/");

void registerTypes()
{
    // The static's initialiser runs once per process, however many stores are built. Without these
    // registrations QtDBus can neither marshal the maps and the struct into a call nor read them
    // back from a reply.
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<Secrets>();
        return true;
    }();
    Q_UNUSED(registered);
}

// QtKeychain's entries: found by the key and the service, written with the type
// and schema it gives them so that writing replaces an entry it made.
Attributes searchAttributes(const QString &service, const QString &key)
{
    // A search matches entries that have at least these two attributes, so one that also carries a
    // type and a schema is still found.
    return { { QStringLiteral("user"), key }, { QStringLiteral("server"), service } };
}

Attributes itemAttributes(const QString &service, const QString &key)
{
    Attributes attributes = searchAttributes(service, key);
    attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    attributes.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"));
    return attributes;
}

} // namespace

// Bridges the prompt's D-Bus signal to a Qt signal a coroutine can wait for.
class SecretServicePromptWaiter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void completed(bool dismissed);

public Q_SLOTS:
    // The parameters follow the prompt's Completed signal, and _prompt names this slot by the same
    // signature in a string, so both must change together. The prompt's result value is dropped;
    // only the dismissal matters to the callers.
    void onCompleted(bool dismissed, const QDBusVariant &) { Q_EMIT completed(dismissed); }
};

// The key agreed with the service and the path under which the service knows it. They are only
// useful as a pair: a secret sealed with this cipher must be sent with this path.
struct SecretServiceCredentialStore::Session {
    std::unique_ptr<SecretTransferCipher> cipher;
    QDBusObjectPath path;
};

// One read, write or removal: what it is called for the user, and the time it has
// left. Every call it makes either answers or throws StoreError.
class SecretServiceCredentialStore::Operation
{
public:
    // The clock starts here and covers all calls of the operation together. `timeout` must stay
    // declared before `deadline`, which is initialised from it.
    Operation(const SecretServiceCredentialStore &store, QString action)
        : action(std::move(action))
        , busName(store._busName)
        , timeout(store._timeout)
        , deadline(timeout.count())
        , bus(QDBusConnection::sessionBus())
    { }

    [[noreturn]] void fail(const QString &reason) const { throw StoreError::failed(action, reason); }
    [[noreturn]] void timedOut() const { throw StoreError::keychainTimedOut(action); }

    // The strings and arguments are taken by value because the coroutine outlives the full
    // expression that may have built them; `method` is only a view, so pass it a literal.
    QCoro::Task<QDBusMessage> call(QString path, QString interface, QLatin1String method, QList<QVariant> arguments)
    {
        if (!bus.isConnected())
            fail(SecretServiceProbe::noSessionBus());
        if (deadline.hasExpired())
            timedOut();
        QDBusMessage message = QDBusMessage::createMethodCall(busName, path, interface, method);
        message.setArguments(arguments);
        // Each call gets what the earlier ones left: with a limit of 20 s and 15 s spent, this one
        // may take 5 s. The floor of 1 ms covers a deadline that runs out between the check above
        // and this line, when the remaining time is 0.
        const QDBusMessage reply = co_await bus.asyncCall(message, int(std::max<qint64>(deadline.remainingTime(), 1)));
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (SecretServiceProbe::timedOut(reply))
                timedOut();
            fail(SecretServiceProbe::describeError(reply));
        }
        co_return reply;
    }

    const QString action;
    const QString busName;
    // Kept beside the deadline because _prompt needs the full length to start a new one.
    const std::chrono::milliseconds timeout;
    // Starts again after a prompt: the user's typing is not the keyring's delay.
    QDeadlineTimer deadline;
    QDBusConnection bus;
};

namespace {

template <typename T> T argumentAt(const QDBusMessage &reply, int index)
{
    // An index past the end yields an invalid QVariant and so an empty T, which the callers then
    // treat as no items or no secrets.
    return qdbus_cast<T>(reply.arguments().value(index));
}

} // namespace

// `busName` is copied into _busName and only then moved into _probe, which holds as long as
// _busName is declared before _probe.
SecretServiceCredentialStore::SecretServiceCredentialStore(
    QString service, std::chrono::milliseconds timeout, QString busName)
    : _service(std::move(service))
    , _timeout(timeout)
    , _busName(busName)
    , _probe(std::move(busName), timeout)
{
    registerTypes();
}

SecretServiceCredentialStore::~SecretServiceCredentialStore() = default;

QCoro::Task<std::shared_ptr<SecretServiceCredentialStore::Session>> SecretServiceCredentialStore::_session(
    Operation &operation)
{
    // One session serves all operations until a failed GetSecrets or CreateItem drops it. Two
    // operations that both find none each open their own; the later one stays cached, and the
    // other lives on through its caller's pointer.
    if (_cachedSession)
        co_return _cachedSession;
    auto session = std::make_shared<Session>();
    session->cipher = std::make_unique<SecretTransferCipher>();
    // Argument lists are built before each co_await: GCC 12 cannot keep a braced
    // list's array alive across a suspension.
    const QVariantList arguments { QString::fromLatin1(SecretTransferCipher::algorithm),
        QVariant::fromValue(QDBusVariant(session->cipher->publicKey())) };
    const QDBusMessage reply
        = co_await operation.call(servicePath, serviceInterface, QLatin1String("OpenSession"), arguments);
    // The reply holds the service's public key in a variant, then the session's path. If either is
    // absent it comes out empty: the path is tested below, and an empty key reads as the number 0,
    // which agree() turns down.
    const QByteArray peerKey = reply.arguments().value(0).value<QDBusVariant>().variant().toByteArray();
    session->path = reply.arguments().value(1).value<QDBusObjectPath>();
    if (session->path.path().isEmpty() || !session->cipher->agree(peerKey))
        operation.fail(QStringLiteral("系统钥匙串的加密会话无法建立"));
    // Cached only once the key is agreed, so no later operation can pick up a session without one.
    _cachedSession = session;
    co_return session;
}

QCoro::Task<> SecretServiceCredentialStore::_prompt(Operation &operation, QDBusObjectPath prompt)
{
    // Callers pass on whatever prompt path a reply held; when nothing needs confirming this
    // returns without a call.
    if (prompt.path().isEmpty() || prompt.path() == noObject)
        co_return;
    // Lives in the coroutine's frame, so it survives the suspensions below. If the Prompt call
    // throws, its destruction also ends the signal connection.
    SecretServicePromptWaiter waiter;
    // Listening before asking: the answer may come as soon as the prompt is shown.
    if (!operation.bus.connect(operation.busName, prompt.path(), promptInterface, QStringLiteral("Completed"), &waiter,
            SLOT(onCompleted(bool, QDBusVariant))))
        operation.fail(QStringLiteral("无法等待系统钥匙串的解锁提示"));
    const QVariantList noWindow { QString() };
    co_await operation.call(prompt.path(), promptInterface, QLatin1String("Prompt"), noWindow);
    // Waits on _promptTimeout, two minutes by default, instead of the operation's shorter
    // deadline. The result has three states: empty when the time ran out, true when the user
    // dismissed the prompt, false when it was completed.
    const std::optional<bool> dismissed
        = co_await qCoro(&waiter, &SecretServicePromptWaiter::completed, _promptTimeout);
    operation.bus.disconnect(operation.busName, prompt.path(), promptInterface, QStringLiteral("Completed"), &waiter,
        SLOT(onCompleted(bool, QDBusVariant)));
    if (!dismissed) {
        QDBusMessage dismiss = QDBusMessage::createMethodCall(
            operation.busName, prompt.path(), promptInterface, QStringLiteral("Dismiss"));
        // Withdraws the unanswered prompt. The reply is not awaited, as the operation ends in a
        // timeout whatever it says.
        operation.bus.asyncCall(dismiss);
        operation.timedOut();
    }
    if (*dismissed)
        operation.fail(QStringLiteral("系统钥匙串没有解锁"));
    // With a limit of 20 s and 3 s left before the prompt, the calls after it have 20 s again.
    operation.deadline = QDeadlineTimer(operation.timeout.count());
}

QCoro::Task<QList<QDBusObjectPath>> SecretServiceCredentialStore::_unlock(
    Operation &operation, QList<QDBusObjectPath> objects)
{
    // Nothing locked means no round trip to the service and no prompt.
    if (objects.isEmpty())
        co_return objects;
    const QVariantList arguments { QVariant::fromValue(objects) };
    const QDBusMessage reply
        = co_await operation.call(servicePath, serviceInterface, QLatin1String("Unlock"), arguments);
    // Argument 0 lists what could be unlocked at once; argument 1 is the prompt for the rest.
    // _prompt throws on a dismissal or timeout, so the objects are only returned when neither
    // happened.
    co_await _prompt(operation, reply.arguments().value(1).value<QDBusObjectPath>());
    co_return objects;
}

QCoro::Task<QList<QDBusObjectPath>> SecretServiceCredentialStore::_unlockedItems(Operation &operation, QString key)
{
    const QVariantList arguments { QVariant::fromValue(searchAttributes(_service, key)) };
    const QDBusMessage reply
        = co_await operation.call(servicePath, serviceInterface, QLatin1String("SearchItems"), arguments);
    // The reply gives the unlocked matches, then the locked ones. With A unlocked and B locked the
    // result is A, B: read() takes A, remove() deletes both, and either way B is unlocked first.
    QList<QDBusObjectPath> items = argumentAt<QList<QDBusObjectPath>>(reply, 0);
    items += co_await _unlock(operation, argumentAt<QList<QDBusObjectPath>>(reply, 1));
    co_return items;
}

QCoro::Task<std::optional<QString>> SecretServiceCredentialStore::read(QString key)
{
    Operation operation(*this, QStringLiteral("读取系统钥匙串"));
    const QList<QDBusObjectPath> items = co_await _unlockedItems(operation, key);
    if (items.isEmpty()) {
        // An empty search alone does not prove that nothing is stored. The probe asks whether the
        // service answers at all, under its own time limit, and only then is the empty result
        // returned.
        if (const std::optional<QString> missing = co_await _probe.missing())
            operation.fail(*missing);
        co_return std::nullopt;
    }
    // Held in a local pointer because another operation may reset _cachedSession while this one is
    // suspended, and the cipher is still needed to open the reply.
    const std::shared_ptr<Session> session = co_await _session(operation);
    const QVariantList arguments { QVariant::fromValue(QList<QDBusObjectPath> { items.first() }),
        QVariant::fromValue(session->path) };
    QDBusMessage reply;
    try {
        reply = co_await operation.call(servicePath, serviceInterface, QLatin1String("GetSecrets"), arguments);
    } catch (const StoreError &) {
        // A service that restarted has forgotten the session; the next call opens another.
        _cachedSession.reset();
        throw;
    }
    const Secrets secrets = argumentAt<Secrets>(reply, 0);
    // An entry found but not handed over is not "nothing stored": that would sign
    // the user out.
    if (!secrets.contains(items.first()))
        operation.fail(QStringLiteral("系统钥匙串没有给出所存的值"));
    // value() returns a copy, which the const reference keeps alive to the end of the function.
    const SecretServiceSecret &secret = secrets.value(items.first());
    // The `parameters` field carries the initialisation vector, as _createItem fills it.
    const std::optional<QByteArray> plain = session->cipher->open(secret.parameters, secret.value);
    if (!plain)
        operation.fail(QStringLiteral("系统钥匙串的应答无法解密"));
    co_return QString::fromUtf8(*plain);
}

// Resolves the alias to the collection's own path, on which CreateItem is called. Without one it
// throws, so write() stops before unlocking or creating anything.
QCoro::Task<QDBusObjectPath> SecretServiceCredentialStore::_defaultCollection(Operation &operation)
{
    const QVariantList arguments { QStringLiteral("default") };
    const QDBusMessage reply
        = co_await operation.call(servicePath, serviceInterface, QLatin1String("ReadAlias"), arguments);
    const QString collection = SecretServiceProbe::defaultKeyring(reply);
    if (collection.isEmpty())
        operation.fail(SecretServiceProbe::noDefaultKeyring());
    co_return QDBusObjectPath(collection);
}

QCoro::Task<> SecretServiceCredentialStore::_createItem(
    Operation &operation, QDBusObjectPath collection, QString key, QString value)
{
    const std::shared_ptr<Session> session = co_await _session(operation);
    // Only the sealed form goes into the message, with a new initialisation vector for every
    // write.
    const SecretTransferCipher::Sealed sealed = session->cipher->seal(value.toUtf8());
    const SecretServiceSecret secret { session->path, sealed.iv, sealed.value, QStringLiteral("text/plain") };
    const QVariantMap properties {
        { QStringLiteral("org.freedesktop.Secret.Item.Label"), _service },
        { QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
            QVariant::fromValue(itemAttributes(_service, key)) },
    };
    // The final `true` asks the service to replace an entry with the same attributes; with `false`
    // repeated writes would pile up entries.
    const QVariantList arguments { QVariant::fromValue(properties), QVariant::fromValue(secret), true };
    QDBusMessage reply;
    try {
        reply = co_await operation.call(collection.path(), collectionInterface, QLatin1String("CreateItem"), arguments);
    } catch (const StoreError &) {
        // Any failure drops the session, even one unrelated to it such as a timeout. That costs
        // one more OpenSession on the next operation.
        _cachedSession.reset();
        throw;
    }
    // When the service wants confirmation, the entry is not created until the prompt completes, so
    // the write must not return before this.
    co_await _prompt(operation, reply.arguments().value(1).value<QDBusObjectPath>());
}

QCoro::Task<> SecretServiceCredentialStore::write(QString key, QString value)
{
    Operation operation(*this, QStringLiteral("写入系统钥匙串"));
    const QDBusObjectPath collection = co_await _defaultCollection(operation);
    const QList<QDBusObjectPath> collections { collection };
    // Must come before CreateItem, which a locked collection would refuse. The lock state is not
    // checked first: the service needs no prompt for an unlocked one.
    co_await _unlock(operation, collections);
    co_await _createItem(operation, collection, key, value);
}

QCoro::Task<> SecretServiceCredentialStore::remove(QString key)
{
    Operation operation(*this, QStringLiteral("删除钥匙串条目"));
    // Removing what is not there is what the caller wanted anyway.
    for (const QDBusObjectPath &item : co_await _unlockedItems(operation, key)) {
        // Matches are deleted one after another. A failure throws out of the loop and leaves the
        // remaining ones stored.
        const QDBusMessage reply
            = co_await operation.call(item.path(), itemInterface, QLatin1String("Delete"), QVariantList());
        // Delete returns nothing but the prompt, so it is argument 0 here and not 1 as for Unlock
        // and CreateItem.
        co_await _prompt(operation, reply.arguments().value(0).value<QDBusObjectPath>());
    }
}

#include "secret_service_credential_store.moc"
