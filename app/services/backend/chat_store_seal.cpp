/*
 * Seals a user's chat folder and keys into one encrypted file and opens it again. Each user has a
 * key pair in a key file: the public half lies there in plain, the private half encrypted under
 * her password. Sealing agrees a one-time key with the public half and needs no password; opening
 * first unwraps the private half. The sealed file is a plain head (magic, one-time public key,
 * IV), an AES-256-GCM body of entries and the tag, so SealingWriter and OpeningReader must go
 * through the same fields in the same order. Failures travel as exceptions.
 */
#include "app/services/backend/chat_store_seal.h"

#include "app/core/owner_only_files.h"
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvo {

namespace {

using chat::CryptoPrimitives;
using chat::SecureBytes;

// The first 17 bytes of each sealed file, in plain. openSealed() compares them, so a changed text
// makes existing files count as damaged.
const QByteArray kMagic = QByteArrayLiteral("ORVO-CHAT-SEAL-1\n");
// Enters the key derivation when sealing and when opening; with another text, files sealed before
// would no longer open.
const QByteArray kSealInfo = QByteArrayLiteral("orvo chat store seal");
// File contents pass through memory in pieces of at most 65536 bytes.
constexpr qint64 kChunk = 1 << 16;
// The kind byte in front of each entry. The values are stored in sealed files and must keep their
// meaning.
enum : char { kEnd = 0, kFile = 1, kKey = 2 };

// The text goes out as UTF-8, and the worker in ChatStoreLock reads what() back the same way.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// PBKDF2 with HMAC-SHA256: the same password, salt and rounds give the same key again, which is
// why salt and rounds are kept in the key file. It is slow in proportion to the rounds.
SecureBytes wrapKeyOf(const QString& password, const QByteArray& salt, int rounds)
{
    SecureBytes key(CryptoPrimitives::kKeySize);
    const QByteArray secret = password.toUtf8();
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), rounds, EVP_sha256(), int(key.size()), key.data()) != 1)
        fail(QStringLiteral("The seal key could not be derived"));
    return key;
}

// Both sides arrive at the same key: sealing agrees the one-time private key with her public one,
// opening agrees her private key with the one-time public one from the head.
SecureBytes sealKeyOf(const SecureBytes& shared, const QByteArray& ephemeralPublic)
{
    return chat::GroupKeyDerivation::hkdfSha256(shared, ephemeralPublic, kSealInfo);
}

struct CipherContext {
    CipherContext() : ctx(EVP_CIPHER_CTX_new())
    {
        if (!ctx) fail(QStringLiteral("No cipher context"));
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    // Not copyable, since two owners would free the same context.
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

// AES-256-GCM over a file being written: the plain bytes go in, the sealed
// bytes out, the tag at the end.
class SealingWriter {
public:
    SealingWriter(QSaveFile& out, const SecureBytes& key, const QByteArray& iv) : out_(out)
    {
        // No IV length is set, so OpenSSL's default for GCM applies: 12 bytes are read from `iv`.
        if (EVP_EncryptInit_ex(cipher_.ctx, EVP_aes_256_gcm(), nullptr, key.data(),
                               reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
            fail(QStringLiteral("The seal could not begin"));
    }
    void write(const char* data, qint64 size)
    {
        // GCM gives out as many bytes as went in. The 16 extra are spare room of one cipher block,
        // and `length` says what is written.
        QByteArray sealed(int(size) + 16, Qt::Uninitialized);
        int length = 0;
        if (EVP_EncryptUpdate(cipher_.ctx, reinterpret_cast<unsigned char*>(sealed.data()), &length,
                              reinterpret_cast<const unsigned char*>(data), int(size)) != 1)
            fail(QStringLiteral("The seal failed"));
        put(sealed.constData(), length);
    }
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Eight bytes in the machine's own byte order; readNumber() copies them back the same way, so
    // both sides must share that order.
    void writeNumber(qint64 value) { write(reinterpret_cast<const char*>(&value), sizeof value); }
    void writeText(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        // The length counts UTF-8 bytes, not characters: a text of one "é" is written as 2 and two
        // bytes.
        writeNumber(bytes.size());
        write(bytes);
    }
    // Must be the last call. OpenSSL gives the tag out after the final step, and the tag has to
    // end the file, where verify() looks for it.
    void finish()
    {
        unsigned char tail[32];
        int length = 0;
        if (EVP_EncryptFinal_ex(cipher_.ctx, tail, &length) != 1) fail(QStringLiteral("The seal failed"));
        put(reinterpret_cast<const char*>(tail), length);
        unsigned char tag[CryptoPrimitives::kTagSize];
        if (EVP_CIPHER_CTX_ctrl(cipher_.ctx, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) != 1)
            fail(QStringLiteral("The seal failed"));
        put(reinterpret_cast<const char*>(tag), sizeof tag);
    }

private:
    void put(const char* data, qint64 size)
    {
        // A short write counts as a failure, since a gap would shift everything after it.
        if (size > 0 && out_.write(data, size) != size) fail(QStringLiteral("The sealed file could not be written: ") + out_.errorString());
    }
    QSaveFile& out_;
    CipherContext cipher_;
};

// The reverse, read in order; nothing read is trusted until verify() passed.
class OpeningReader {
public:
    // `sealedSize` is the length of the body without head and tag. left_ counts it down, so no
    // read runs on into the tag.
    OpeningReader(QFile& in, qint64 sealedSize, const SecureBytes& key, const QByteArray& iv)
        : in_(in), left_(sealedSize)
    {
        if (EVP_DecryptInit_ex(cipher_.ctx, EVP_aes_256_gcm(), nullptr, key.data(),
                               reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
            fail(QStringLiteral("The seal could not be opened"));
    }
    QByteArray read(qint64 size)
    {
        // Checked before the buffer is made, because sizes come out of the file and a damaged one
        // may be negative or huge.
        if (size < 0 || size > left_) fail(QStringLiteral("The sealed file is damaged"));
        const QByteArray sealed = in_.read(size);
        if (sealed.size() != size) fail(QStringLiteral("The sealed file is damaged"));
        left_ -= size;
        QByteArray plain(int(size) + 16, Qt::Uninitialized);
        int length = 0;
        if (EVP_DecryptUpdate(cipher_.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                              reinterpret_cast<const unsigned char*>(sealed.constData()), int(size)) != 1)
            fail(QStringLiteral("The sealed file is damaged"));
        plain.truncate(length);
        return plain;
    }
    qint64 readNumber()
    {
        qint64 value = 0;
        const QByteArray bytes = read(sizeof value);
        std::memcpy(&value, bytes.constData(), sizeof value);
        return value;
    }
    QString readText()
    {
        const qint64 size = readNumber();
        // Texts here are record names, key values and paths; a length above 1048576 bytes is taken
        // for damage.
        if (size < 0 || size > (1 << 20)) fail(QStringLiteral("The sealed file is damaged"));
        return QString::fromUtf8(read(size));
    }
    char readKind() { return read(1).at(0); }
    // To be called after the end entry. Bytes left in the body are refused, then the final step
    // compares the tag with all that was decrypted; one changed byte makes it fail.
    void verify()
    {
        // Read straight from the file: the tag lies behind the body and is not encrypted.
        QByteArray tag = in_.read(CryptoPrimitives::kTagSize);
        if (left_ != 0 || tag.size() != CryptoPrimitives::kTagSize) fail(QStringLiteral("The sealed file is damaged"));
        unsigned char tail[32];
        int length = 0;
        if (EVP_CIPHER_CTX_ctrl(cipher_.ctx, EVP_CTRL_GCM_SET_TAG, int(tag.size()), tag.data()) != 1 ||
            EVP_DecryptFinal_ex(cipher_.ctx, tail, &length) != 1)
            fail(QStringLiteral("The sealed file is damaged"));
    }

private:
    QFile& in_;
    qint64 left_;
    CipherContext cipher_;
};

// The rounds are kept per file, so a key wrapped with another count still opens after the
// program's own count changed.
struct KeyFile {
    QByteArray publicKey;
    QByteArray salt;
    int rounds = 0;
    QByteArray wrapped;  // iv || sealed private key
};

// No file gives nullopt; a file that cannot be read or lacks a field throws. Callers can so tell a
// user without a key from a damaged key.
std::optional<KeyFile> readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("The seal key could not be read: ") + file.errorString());
    // Broken JSON gives an empty object, whose fields then fall to empty bytes and 0 rounds and
    // fail the test below.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    KeyFile key;
    key.publicKey = CryptoPrimitives::fromBase64(object.value(QStringLiteral("public")).toString()).value_or(QByteArray());
    key.salt = CryptoPrimitives::fromBase64(object.value(QStringLiteral("salt")).toString()).value_or(QByteArray());
    key.wrapped = CryptoPrimitives::fromBase64(object.value(QStringLiteral("wrapped")).toString()).value_or(QByteArray());
    key.rounds = object.value(QStringLiteral("rounds")).toInt();
    // The wrapped part must be longer than its IV, or no sealed private key follows it.
    if (key.salt.size() < 16 || key.rounds < 1 || key.wrapped.size() <= CryptoPrimitives::kIvSize)
        fail(QStringLiteral("The seal key file is damaged"));
    (void)CryptoPrimitives::parsePublicKey(key.publicKey);
    return key;
}

void writeKeyFile(const QString& path, const KeyFile& key)
{
    QJsonObject object;
    object.insert(QStringLiteral("public"), CryptoPrimitives::toBase64(key.publicKey));
    object.insert(QStringLiteral("salt"), CryptoPrimitives::toBase64(key.salt));
    object.insert(QStringLiteral("rounds"), key.rounds);
    object.insert(QStringLiteral("wrapped"), CryptoPrimitives::toBase64(key.wrapped));
    // QSaveFile writes beside the target and replaces it at commit(), so a crash midway leaves the
    // former key file whole. A failed write makes commit() fail too.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("The seal key could not be written: ") + file.errorString());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit()) fail(QStringLiteral("The seal key could not be written: ") + file.errorString());
    (void)restrictToOwner(path);
}

// Salt and IV are drawn anew each time, so wrapping under the same password twice gives different
// bytes.
KeyFile wrapped(const SecureBytes& privateBytes, const QByteArray& publicKey, const QString& password, int rounds)
{
    KeyFile key;
    key.publicKey = publicKey;
    key.salt = CryptoPrimitives::randomBytes(16).toByteArray();
    key.rounds = rounds;
    const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
    // The IV stands in front of the encrypted key; unwrapped() cuts at the same place.
    key.wrapped = iv + CryptoPrimitives::encrypt(wrapKeyOf(password, key.salt, rounds), iv, privateBytes.toByteArray());
    return key;
}

// Nullopt when the password does not open it.
std::optional<CryptoPrimitives::PrivateKey> unwrapped(const KeyFile& key, const QString& password)
{
    // Only a CryptoError counts as a wrong password. A key that could not be derived throws a
    // runtime_error, which passes through, so open() does not set her seal aside for it.
    try {
        const SecureBytes stored(CryptoPrimitives::decrypt(wrapKeyOf(password, key.salt, key.rounds),
                                                           key.wrapped.left(CryptoPrimitives::kIvSize),
                                                           key.wrapped.mid(CryptoPrimitives::kIvSize)));
        return CryptoPrimitives::privateKeyFromBytes(stored);
    } catch (const chat::CryptoError&) {
        return std::nullopt;
    }
}

// Paths relative to `root`, hidden files included, in sorted order. Symbolic links are not
// followed or listed, and a folder without files leaves no entry.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A path of the archive stays inside the folder it is opened into.
bool isSafeRelative(const QString& path)
{
    // "media/a.db" passes; "/a.db", "../a.db", "media//a.db" and any path with a backslash do not.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\'))) return false;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

void makePrivateFolder(const QString& path)
{
    if (!makeOwnerOnlyFolder(path)) fail(QStringLiteral("The folder could not be made: ") + path);
}

}  // namespace

// `rounds` applies to keys wrapped from now on; existing key files open with the count stored in
// them.
ChatStoreSeal::ChatStoreSeal(QString dataFolder, int rounds) : folder_(std::move(dataFolder)), rounds_(rounds) {}

// For a user "u" the folder is "u", and "u.sealed" and "u.seal" lie beside it, not inside, so
// removing the folder leaves both.
QString ChatStoreSeal::folderOf(const QString& userId) const { return QDir(folder_).filePath(userId); }
QString ChatStoreSeal::sealedFileOf(const QString& userId) const { return folderOf(userId) + QStringLiteral(".sealed"); }
QString ChatStoreSeal::keyFileOf(const QString& userId) const { return folderOf(userId) + QStringLiteral(".seal"); }

bool ChatStoreSeal::hasKey(const QString& userId) const { return QFileInfo::exists(keyFileOf(userId)); }

void ChatStoreSeal::ensureKey(const QString& userId, const QString& password) const
{
    // An existing key stays whatever the password is; whoever wants a new one must move the old
    // key file away first.
    if (hasKey(userId)) return;
    // The key file lies directly in the data folder, which may not exist at the first sign-in.
    makePrivateFolder(folder_);
    const auto pair = CryptoPrimitives::privateKeyFromBytes(CryptoPrimitives::newPrivateKeyBytes());
    writeKeyFile(keyFileOf(userId), wrapped(pair.stored, pair.publicKey, password, rounds_));
}

// Needs no password, as the public key is enough. That is how a folder left open by another user
// can be sealed while she is away.
void ChatStoreSeal::seal(const QString& userId, const std::vector<KeyEntry>& keys) const
{
    const std::optional<KeyFile> key = readKeyFile(keyFileOf(userId));
    if (!key) fail(QStringLiteral("No seal key for this user"));
    const QString root = folderOf(userId);
    const QStringList files = QFileInfo(root).isDir() ? filesUnder(root) : QStringList();
    // Nothing to keep: the empty folder goes, and a sealed file already there is not replaced by
    // an empty one.
    if (files.isEmpty() && keys.empty()) {
        QDir(root).removeRecursively();
        return;
    }
    // A new pair for each sealing, so each file has a key of its own. Its private half is not
    // stored, and opening the file takes her private key.
    const auto ephemeral = CryptoPrimitives::privateKeyFromBytes(CryptoPrimitives::newPrivateKeyBytes());
    const SecureBytes sealKey = sealKeyOf(CryptoPrimitives::agree(ephemeral, key->publicKey), ephemeral.publicKey);
    const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();

    const QString path = sealedFileOf(userId);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) fail(QStringLiteral("The sealed file could not be made: ") + out.errorString());
    // In plain and before the body, because opening needs the public key and the IV to derive the
    // key and start decrypting.
    if (out.write(kMagic + ephemeral.publicKey + iv) < 0) fail(out.errorString());
    SealingWriter writer(out, sealKey, iv);
    for (const KeyEntry& entry : keys) {
        // A key entry is the kind byte, record, value and number; openSealed() reads them back in
        // this order.
        writer.write(QByteArray(1, kKey));
        writer.writeText(entry.record);
        writer.writeText(entry.value);
        writer.writeNumber(entry.recordValue);
    }
    for (const QString& relative : files) {
        QFile in(QDir(root).filePath(relative));
        if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("A chat file could not be read: ") + in.errorString());
        writer.write(QByteArray(1, kFile));
        writer.writeText(relative);
        // The size goes before the contents, so the file must not change while it is sealed.
        // Example: "a.db" with 10 bytes takes 1 + 8 + 4 + 8 + 10 = 31 bytes in the body.
        writer.writeNumber(in.size());
        qint64 left = in.size();
        while (left > 0) {
            // A file of 150000 bytes goes in pieces of 65536, 65536 and 18928.
            const QByteArray chunk = in.read(std::min(left, kChunk));
            // The file ended before its announced size; going on would leave the entry short and
            // the next one misread.
            if (chunk.isEmpty()) fail(QStringLiteral("A chat file could not be read: ") + in.errorString());
            writer.write(chunk);
            left -= chunk.size();
        }
    }
    writer.write(QByteArray(1, kEnd));
    writer.finish();
    // Up to here the open folder is untouched, and an exception leaves the former sealed file in
    // place too. The folder is removed after the commit, when the sealed copy exists.
    if (!out.commit()) fail(QStringLiteral("The sealed file could not be written: ") + out.errorString());
    (void)restrictToOwner(path);
    if (!QDir(root).removeRecursively()) fail(QStringLiteral("The open chat folder could not be removed"));
}

ChatStoreSeal::OpenResult ChatStoreSeal::open(const QString& userId, const QString& password) const
{
    // Makes the key at her first sign-in, so the key file read next is there.
    ensureKey(userId, password);
    const KeyFile key = *readKeyFile(keyFileOf(userId));
    const QString sealedPath = sealedFileOf(userId);
    const std::optional<CryptoPrimitives::PrivateKey> own = unwrapped(key, password);
    if (!own) {
        // Her password was set elsewhere (an administrator's reset): what is
        // sealed stays aside, unreadable, and she starts over with a new key.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
        if (QFileInfo::exists(sealedPath)) QFile::rename(sealedPath, sealedPath + QStringLiteral(".unopened-") + stamp);
        // The old key file must be out of the way before ensureKey(), which would otherwise keep
        // it. Both files get the same stamp, so the pair can be matched later.
        QFile::rename(keyFileOf(userId), keyFileOf(userId) + QStringLiteral(".unopened-") + stamp);
        ensureKey(userId, password);
        return {Opened::setAside, {}};
    }
    if (!QFileInfo::exists(sealedPath)) return {};
    try {
        return openSealed(userId, *own);
    } catch (const std::exception&) {
        // A sealed file her key does not open whole is kept aside, never read in part.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
        QFile::rename(sealedPath, sealedPath + QStringLiteral(".damaged-") + stamp);
        return {Opened::setAside, {}};
    }
}

ChatStoreSeal::OpenResult ChatStoreSeal::openSealed(const QString& userId, const chat::CryptoPrimitives::PrivateKey& own) const
{
    const QString sealedPath = sealedFileOf(userId);
    const QString root = folderOf(userId);
    // A folder left open beside its sealed file (the keys did not go back, or
    // a crash) is the newer: only the keys are taken from the sealed file.
    const bool filesToo = !QFileInfo(root).isDir();
    QFile in(sealedPath);
    if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("The sealed file could not be read: ") + in.errorString());
    const qint64 headSize = kMagic.size() + CryptoPrimitives::kPublicKeySize + CryptoPrimitives::kIvSize;
    const QByteArray head = in.read(headSize);
    // The extra 1 is the end byte: the smallest body holds that alone.
    if (head.size() != headSize || !head.startsWith(kMagic) ||
        in.size() < headSize + CryptoPrimitives::kTagSize + 1)
        fail(QStringLiteral("The sealed file is damaged"));
    const QByteArray ephemeral =
        CryptoPrimitives::parsePublicKey(head.mid(kMagic.size(), CryptoPrimitives::kPublicKeySize));
    const QByteArray iv = head.right(CryptoPrimitives::kIvSize);
    OpeningReader reader(in, in.size() - headSize - CryptoPrimitives::kTagSize,
                         sealKeyOf(CryptoPrimitives::agree(own, ephemeral), ephemeral), iv);

    // Opened into a folder of its own, which takes her folder's name only once
    // the whole file proved genuine.
    const QString staging = root + QStringLiteral(".opening");
    // Clears what an interrupted opening may have left.
    QDir(staging).removeRecursively();
    // Made even when the archive holds keys and no files: the rename below needs it, and
    // dropSealed() asks for her folder.
    if (filesToo) makePrivateFolder(staging);
    OpenResult result{Opened::opened, {}};
    try {
        // Runs to the end entry. A body without one ends in read(), which throws once no bytes are
        // left.
        for (char kind = reader.readKind(); kind != kEnd; kind = reader.readKind()) {
            if (kind == kKey) {
                KeyEntry entry;
                entry.record = reader.readText();
                entry.value = reader.readText();
                entry.recordValue = reader.readNumber();
                result.keys.push_back(std::move(entry));
                continue;
            }
            if (kind != kFile) fail(QStringLiteral("The sealed file is damaged"));
            const QString relative = reader.readText();
            // Checked here because files are written before the tag is verified, so the path
            // cannot yet be relied on.
            if (!isSafeRelative(relative)) fail(QStringLiteral("The sealed file is damaged"));
            if (!filesToo) {
                // The contents are decrypted and thrown away: the next entry begins behind them,
                // and the tag covers them as well.
                for (qint64 left = reader.readNumber(); left > 0;) left -= reader.read(std::min(left, kChunk)).size();
                continue;
            }
            const QString target = QDir(staging).filePath(relative);
            // Made for each file, since the archive lists no folders of its own.
            makePrivateFolder(QFileInfo(target).absolutePath());
            QFile file(target);
            if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("A chat file could not be written: ") + file.errorString());
            (void)restrictToOwner(target);
            for (qint64 left = reader.readNumber(); left > 0;) {
                const QByteArray chunk = reader.read(std::min(left, kChunk));
                if (file.write(chunk) != chunk.size()) fail(QStringLiteral("A chat file could not be written: ") + file.errorString());
                left -= chunk.size();
            }
        }
        // Comes before the rename and before the keys are returned; neither may happen with a body
        // that fails the tag.
        reader.verify();
    } catch (...) {
        // Removes the decrypted files written so far, then passes the failure on to open(), which
        // sets the sealed file aside.
        QDir(staging).removeRecursively();
        throw;
    }
    in.close();
    // Both names lie in the same data folder, so her folder appears whole in one step.
    if (filesToo && !QDir().rename(staging, root)) {
        QDir(staging).removeRecursively();
        fail(QStringLiteral("The chat folder could not be put back"));
    }
    return result;
}

void ChatStoreSeal::dropSealed(const QString& userId) const
{
    // Without the folder the sealed file may be the one copy of her chat, so it stays.
    if (QFileInfo(folderOf(userId)).isDir()) QFile::remove(sealedFileOf(userId));
}

// Just the key file changes: the key pair stays the same, so files sealed before still open.
// Answers false without a key file or when the old password does not open it; a damaged key file
// throws.
bool ChatStoreSeal::rewrap(const QString& userId, const QString& oldPassword, const QString& newPassword) const
{
    const std::optional<KeyFile> key = readKeyFile(keyFileOf(userId));
    if (!key) return false;
    const auto own = unwrapped(*key, oldPassword);
    if (!own) return false;
    // Wraps with the current rounds, so a password change also moves an older key to the present
    // count.
    writeKeyFile(keyFileOf(userId), wrapped(own->stored, key->publicKey, newPassword, rounds_));
    return true;
}

QStringList ChatStoreSeal::openFolders() const
{
    QStringList users;
    for (const QFileInfo& info : QDir(folder_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A folder counts as a user's when its key file lies beside it. A leftover "u.opening" is
        // passed over, since there is no "u.opening.seal".
        if (hasKey(info.fileName())) users << info.fileName();
    }
    return users;
}

}  // namespace orvo
