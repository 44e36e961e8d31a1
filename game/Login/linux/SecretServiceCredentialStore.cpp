/*
 * Connects to the desktop session's Secret Service and keeps passwords there, one item per
 * account. Connecting first checks the environment for a session bus, then asks the bus whether a
 * Secret Service is running or can be started, and then makes one lookup; only when all three pass
 * is a store handed out. Every store call then goes to libsecret synchronously, with the same
 * schema and the account as the one attribute, so the lookups, stores and clears all match the
 * same items.
 */
#include "game/Login/linux/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/log/Log.h"

namespace {

constexpr const char* kAccountAttribute = "account";
constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
// How long the probe waits for the bus to say whether a Secret Service is there.
constexpr int kProbeMilliseconds = 2000;

// Built once, on the first call, as a function-local static, so every call gets the same pointer.
// The schema has one string attribute, the account; items are matched by schema name plus that
// attribute.
const SecretSchema* passwordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = kSecretSchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = kAccountAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Frees a GError however the call ends.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
    // "?" when there is no error or no message, so the log format always gets a string.
    const char* message() const { return error && error->message ? error->message : "?"; }
};

// Whether the environment names a session bus: its address, or the user's bus socket. GIO
// would otherwise try to start one (and fail only after a while without a display).
bool sessionBusNamed() {
    // A non-empty address wins outright. Otherwise the runtime directory's "bus" entry must exist
    // and be a socket: with XDG_RUNTIME_DIR=/run/user/1000 that is /run/user/1000/bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat info;
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether a Secret Service answers on the session bus: running, or startable by the bus.
bool secretServiceOnBus() {
    ErrorHolder error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
    if (bus == nullptr) {
        engine::log("CredentialStore: no session bus (%s)", error.message());
        return false;
    }
    bool found = false;
    // The first query finds a service that is running; the second, asked only when the first found
    // none, finds one the bus can start. A call that errors or times out (each waits at most
    // kProbeMilliseconds) is skipped, and the next one is tried.
    for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
        ErrorHolder callError;
        const bool ownerQuery = std::string(method) == "NameHasOwner";
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            ownerQuery ? g_variant_new("(s)", kSecretServiceName) : nullptr, nullptr,
            G_DBUS_CALL_FLAGS_NONE, kProbeMilliseconds, nullptr, &callError.error);
        if (reply == nullptr) continue;
        if (ownerQuery) {
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            found = owned;
        } else {
            GVariantIter* names = nullptr;
            g_variant_get(reply, "(as)", &names);
            const gchar* name = nullptr;
            // "&s" borrows each name from the reply rather than copying it, and the loop stops at
            // the first match.
            while (!found && g_variant_iter_loop(names, "&s", &name))
                found = std::string(name) == kSecretServiceName;
            g_variant_iter_free(names);
        }
        g_variant_unref(reply);
        if (found) break;
    }
    // The bus is released on every path that got one, found or not.
    g_object_unref(bus);
    return found;
}

class SecretServiceCredentialStore : public CredentialStore {
  public:
    std::string get(const std::string& account) override {
        ErrorHolder error;
        gchar* secret = secret_password_lookup_sync(passwordSchema(), nullptr, &error.error,
                                                    kAccountAttribute, account.c_str(), nullptr);
        if (error.error) {
            engine::log("CredentialStore: the Secret Service did not answer a lookup (%s)",
                        error.message());
        }
        // Both a missing item and a failed lookup give an empty string; only the log tells them
        // apart.
        if (secret == nullptr) return std::string();
        // The secret is copied before libsecret frees it, so the text returned does not depend on
        // the freed buffer.
        std::string kept(secret);
        secret_password_free(secret);  // wipes it
        return kept;
    }

    bool set(const std::string& account, const std::string& secret) override {
        ErrorHolder error;
        const std::string label = "Fight the Landlord: " + account;
        // Goes to the default collection. An item already there with the same schema and account
        // is updated rather than duplicated.
        const gboolean stored = secret_password_store_sync(
            passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
            &error.error, kAccountAttribute, account.c_str(), nullptr);
        if (!stored) {
            engine::log("CredentialStore: the Secret Service did not keep the password (%s)",
                        error.message());
        }
        return stored;
    }

    bool erase(const std::string& account) override {
        ErrorHolder error;
        // The return value is not used, because it is also false when nothing matched. Success
        // rests on the error alone, so erasing an account that has no item returns true.
        secret_password_clear_sync(passwordSchema(), nullptr, &error.error, kAccountAttribute,
                                   account.c_str(), nullptr);
        if (error.error) {
            engine::log("CredentialStore: the Secret Service did not forget the password (%s)",
                        error.message());
            return false;
        }
        return true;
    }

    const char* backendName() const override { return "Secret Service"; }
    bool keepsAcrossRuns() const override { return true; }
};

}  // namespace

std::unique_ptr<CredentialStore> connectSecretServiceCredentialStore() {
    // The environment check comes first and short-circuits, so the bus is never contacted when no
    // session bus is named.
    if (!sessionBusNamed() || !secretServiceOnBus()) return nullptr;
    // A lookup that fails shows a service that cannot be used (locked away, broken).
    ErrorHolder error;
    // A lookup for the empty account. Any secret it finds is freed unread; only whether it errors
    // matters.
    gchar* probe = secret_password_lookup_sync(passwordSchema(), nullptr, &error.error,
                                               kAccountAttribute, "", nullptr);
    if (probe) secret_password_free(probe);
    if (error.error) {
        engine::log("CredentialStore: the Secret Service cannot be used (%s)", error.message());
        return nullptr;
    }
    return std::make_unique<SecretServiceCredentialStore>();
}
