/*
 * Wraps libcurl's easy and multi interfaces behind CurlTransfer and CurlMulti. The CurlTransfer
 * constructor sets every option up front and records the first refusal in _setupError instead of
 * failing. State holds what the callbacks need: the sink, the abort flag, the parsed head and the
 * list of hops. Its address is the callback data, so it lives on the heap and outlives the handle.
 * onHeader, onBody and onProgress run inside libcurl while a transfer runs, and both the blocking
 * perform and CurlMulti::perform end in finish, which records the result and picks the error text.
 */
#include "engine/network/CurlSession.h"

#include "engine/core/RegularFile.h"
#include "engine/log/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {
namespace network {

namespace {

// Standard base64 with '=' padding: each three bytes become four characters, and a tail of one or
// two bytes becomes two or three characters padded to four; 5 bytes give 8 characters, the last of
// them '='.
std::string base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits and read out as four 6-bit indices from the top.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        // Missing bytes count as zero, and only the characters they alone would fill are replaced
        // by '='.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A certificate is a few kilobytes; the cap only keeps a wrong file from being read whole.
constexpr std::size_t kMaxCertificateBytes = 256 * 1024;

// A DER certificate as the PEM text libcurl takes for its trust anchors; empty, with *problem
// saying why, when the file cannot be read. The path comes from a setting, so a named pipe or
// a device there is refused instead of waited on.
std::string derFileToPem(const std::string& path, std::string* problem) {
    RegularFileContents der = readRegularFile(path, kMaxCertificateBytes);
    if (!der.read()) {
        *problem = der.problem;
        return {};
    }
    if (der.bytes.empty()) {
        *problem = "empty file";
        return {};
    }
    std::string encoded = base64(der.bytes);
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    // PEM wants lines of at most 64 characters: 1000 encoded characters become 15 full lines and
    // one line of 40.
    for (size_t i = 0; i < encoded.size(); i += 64) {
        pem += encoded.substr(i, 64);
        pem += '\n';
    }
    pem += "-----END CERTIFICATE-----\n";
    return pem;
}

CURL* easy(void* handle) { return static_cast<CURL*>(handle); }

}  // namespace

void FreeEasyHandle::operator()(void* handle) const { curl_easy_cleanup(easy(handle)); }

void FreeHeaderList::operator()(void* list) const {
    curl_slist_free_all(static_cast<curl_slist*>(list));
}

void FreeMultiHandle::operator()(void* multi) const {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

// The handle's callback data points here; it is kept behind a unique_ptr so the address stays
// fixed when the CurlTransfer moves.
struct CurlTransfer::State {
    void* handle = nullptr;
    TransferSink* sink = nullptr;
    const std::atomic<bool>* abort = nullptr;
    ResponseHead head;
    std::vector<ResponseHop> hops;
    bool sinkRefused = false;
    std::string pinnedPem;
    std::string range;
    // libcurl writes a readable failure message here; starting zeroed lets finish tell whether it
    // wrote one.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* state = static_cast<State*>(user);
        const size_t length = size * count;
        const std::string_view line(data, length);
        // When the parser returns true, the sink is restarted, voiding what it got from the
        // previous response.
        if (feedResponseHeaderLine(state->head, line) && state->sink) {
            state->sink->restart();
        }
        // A line holding nothing but carriage returns and line feeds ends a response head.
        if (line.find_first_not_of("\r\n") == std::string_view::npos) {
            state->endOfHead();
        }
        // Any count other than length would make libcurl fail the transfer.
        return length;
    }

    // The blank line after a response's fields: that response is whole. While libcurl
    // follows redirects its effective URL is the one this response answered.
    void endOfHead() {
        // Interim 1xx responses such as 100 Continue are left out of the hops, as is any head with
        // a code below 200.
        if (head.code < 200) {
            return;
        }
        char* url = nullptr;
        curl_easy_getinfo(easy(handle), CURLINFO_EFFECTIVE_URL, &url);
        hops.push_back(ResponseHop{url ? url : "", head});
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* state = static_cast<State*>(user);
        const size_t length = size * count;
        if (state->sink && !state->sink->write(state->head, data, length)) {
            state->sinkRefused = true;
            // libcurl fails the transfer when the return differs from the length; for an empty
            // chunk 0 would match, so 1 is returned.
            return length == 0 ? 1 : 0;
        }
        return length;
    }

    static int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* state = static_cast<State*>(user);
        // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which finish reports
        // as a cancellation.
        if (state->abort && state->abort->load()) {
            return 1;
        }
        if (state->sink) {
            state->sink->progress(static_cast<int64_t>(now), static_cast<int64_t>(total));
        }
        return 0;
    }
};

void initCurlOnce() {
    static std::once_flag once;
    // call_once lets only the first caller run the set-up, even when several threads arrive at
    // once; a failure is logged and not retried.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            engine::log("HttpClient: the transfer library could not be set up");
        }
    });
}

bool MemorySink::write(const ResponseHead&, const char* data, size_t size) {
    // Written so the check cannot overflow size_t: with a limit of 10, 8 bytes held and 3
    // arriving, 8 > 10 - 3 refuses the write.
    if (size > _limit || _body.size() > _limit - size) {
        return false;
    }
    _body.insert(_body.end(), data, data + size);
    return true;
}

std::string MemorySink::errorText() const {
    return "The response body is larger than " + std::to_string(_limit) + " bytes";
}

CurlTransfer::CurlTransfer(const TransferOptions& options, TransferSink* sink)
    : _state(std::make_unique<State>()) {
    _state->sink = sink;
    _state->abort = options.abort;
    // The state exists before the handle, so the callback pointers set below are valid from the
    // start; a null handle leaves _state->handle null and the transfer invalid.
    _handle.reset(curl_easy_init());
    CURL* handle = easy(_handle.get());
    if (!handle) {
        _setupError = "The transfer could not be set up";
        return;
    }
    _state->handle = handle;

    CURLcode code = CURLE_OK;
    // Once an option is refused, the rest are skipped and code keeps that first failure, which
    // becomes _setupError at the end.
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) {
            code = curl_easy_setopt(handle, option, value);
        }
    };
    set(CURLOPT_URL, options.url.c_str());
    if (options.carryCookies) {
        set(CURLOPT_COOKIEFILE, "");  // an empty jar in memory, no file read
        for (const std::string& line : options.cookieLines) {
            set(CURLOPT_COOKIELIST, line.c_str());
        }
    }
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    set(CURLOPT_TIMEOUT_MS, std::max(options.totalTimeoutMilliseconds, 0L));
    set(CURLOPT_ERRORBUFFER, _state->errorBuffer);
    set(CURLOPT_HEADERFUNCTION, &State::onHeader);
    set(CURLOPT_HEADERDATA, _state.get());
    set(CURLOPT_WRITEFUNCTION, &State::onBody);
    set(CURLOPT_WRITEDATA, _state.get());
    set(CURLOPT_XFERINFOFUNCTION, &State::onProgress);
    set(CURLOPT_XFERINFODATA, _state.get());
    set(CURLOPT_NOPROGRESS, 0L);

    if (!options.pinnedCertificateFile.empty()) {
        std::string problem;
        _state->pinnedPem = derFileToPem(options.pinnedCertificateFile, &problem);
        if (_state->pinnedPem.empty()) {
            _setupError = "The pinned certificate " + options.pinnedCertificateFile +
                          " cannot be read (" + problem + ")";
            return;
        }
        // CURL_BLOB_COPY makes libcurl copy the bytes, so the local blob may go when the
        // constructor returns.
        curl_blob blob{_state->pinnedPem.data(), _state->pinnedPem.size(), CURL_BLOB_COPY};
        // The pinned certificate is the only anchor: neither the system bundle nor its
        // directory count.
        set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        set(CURLOPT_CAINFO_BLOB, &blob);
    } else if (!options.trustedCertificatesFile.empty()) {
        set(CURLOPT_CAINFO, options.trustedCertificatesFile.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    const std::string& method = options.method;
    // POST uses libcurl's own POST switch; any other method but GET is sent as a custom request,
    // so GET and an empty method use the default.
    if (method == "POST") {
        set(CURLOPT_POST, 1L);
    } else if (!method.empty() && method != "GET") {
        set(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (options.body || method == "POST") {
        // Never a null body with a POST: libcurl would then read the body from standard input.
        static const char kNoBody[] = "";
        // An empty body vector counts as no body: size 0 and the static empty string.
        const bool hasBody = options.body && !options.body->empty();
        set(CURLOPT_POSTFIELDSIZE_LARGE,
            static_cast<curl_off_t>(hasBody ? options.body->size() : 0));
        set(CURLOPT_POSTFIELDS, hasBody ? options.body->data() : kNoBody);
    }
    if (options.resumeFrom > 0) {
        // A plain Range header: the caller decides what to do with the reply (libcurl's own
        // resume would refuse a server that answers with the whole body).
        _state->range = std::to_string(options.resumeFrom) + "-";
        set(CURLOPT_RANGE, _state->range.c_str());
    }

    // On an allocation failure the loop stops with code set; the entries appended so far stay
    // owned by _headerList and are freed with it.
    for (const std::string& line : options.headerLines) {
        curl_slist* grown =
            curl_slist_append(static_cast<curl_slist*>(_headerList.get()), line.c_str());
        if (!grown) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        // Appending keeps the list's head; only the first append makes one to hold.
        if (!_headerList) {
            _headerList.reset(grown);
        }
    }
    // libcurl keeps a pointer to the list rather than a copy, which is why _headerList lives as
    // long as the handle.
    if (_headerList) {
        set(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(_headerList.get()));
    }
    if (code != CURLE_OK) {
        _setupError = curl_easy_strerror(code);
    }
}

CurlTransfer::~CurlTransfer() = default;

CurlTransfer& CurlTransfer::operator=(CurlTransfer&& other) noexcept {
    if (this != &other) {
        // The old handle goes before the state its callbacks point into.
        _handle.reset();
        _state = std::move(other._state);
        _headerList = std::move(other._headerList);
        _handle = std::move(other._handle);
        _setupError = std::move(other._setupError);
        _errorText = std::move(other._errorText);
        _errorCode = other._errorCode;
    }
    return *this;
}

const ResponseHead& CurlTransfer::head() const { return _state->head; }

const std::vector<ResponseHop>& CurlTransfer::hops() const { return _state->hops; }

// A transfer is usable only with a handle and no recorded set-up failure; a moved-from one has no
// handle.
bool CurlTransfer::valid() const { return _handle && _setupError.empty(); }

bool CurlTransfer::perform() {
    if (!valid()) {
        _errorText = _setupError.empty() ? "The transfer could not be set up" : _setupError;
        return false;
    }
    // curl_easy_perform blocks until the transfer ends, calling the State callbacks on this
    // thread.
    return finish(curl_easy_perform(easy(_handle.get())));
}

bool CurlTransfer::finish(int code) {
    _errorCode = code;
    if (code == CURLE_OK) {
        _errorText.clear();
        return true;
    }
    // A sink refusal comes first because libcurl reports it only as a generic write error. A
    // cancellation is named only when the abort flag is set and libcurl says a callback aborted.
    if (_state->sinkRefused && _state->sink) {
        _errorText = _state->sink->errorText();
    } else if (_state->abort && _state->abort->load() && code == CURLE_ABORTED_BY_CALLBACK) {
        _errorText = "The request was cancelled";
    } else if (_state->errorBuffer[0] != '\0') {
        _errorText = _state->errorBuffer;
    } else {
        _errorText = curl_easy_strerror(static_cast<CURLcode>(code));
    }
    return false;
}

CurlMulti::CurlMulti() : _multi(curl_multi_init()) {}

CurlMulti::~CurlMulti() {
    // Handles are detached here before _multi is cleaned up after this body; the transfers
    // themselves stay with their owners.
    for (CurlTransfer* transfer : _running) {
        curl_multi_remove_handle(multi(), easy(transfer->handle()));
    }
}

void* CurlMulti::multi() const { return _multi.get(); }

bool CurlMulti::add(CurlTransfer& transfer) {
    // Refused without a multi handle, for an invalid transfer, or when libcurl will not take the
    // handle; nothing is recorded then.
    if (!_multi || !transfer.valid() ||
        curl_multi_add_handle(multi(), easy(transfer.handle())) != CURLM_OK) {
        return false;
    }
    _running.push_back(&transfer);
    return true;
}

void CurlMulti::remove(CurlTransfer& transfer) {
    auto it = std::find(_running.begin(), _running.end(), &transfer);
    // A transfer that is not running here, or has already finished, is left untouched.
    if (it != _running.end()) {
        curl_multi_remove_handle(multi(), easy(transfer.handle()));
        _running.erase(it);
    }
}

std::vector<CurlTransfer*> CurlMulti::perform() {
    std::vector<CurlTransfer*> finished;
    if (!_multi) {
        return finished;
    }
    int stillRunning = 0;
    // Never blocks: it does what each transfer can do now and reports how many still run.
    curl_multi_perform(multi(), &stillRunning);
    int left = 0;
    // Each done message is read once; curl_multi_info_read returns null when the queue is empty.
    while (CURLMsg* message = curl_multi_info_read(multi(), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto it = std::find_if(_running.begin(), _running.end(), [&](CurlTransfer* t) {
            return t->handle() == message->easy_handle;
        });
        if (it == _running.end()) {
            continue;
        }
        CurlTransfer* transfer = *it;
        CURLcode result = message->data.result;
        // The transfer is detached from the multi handle and dropped from _running before finish,
        // so the caller may destroy it once it is returned.
        curl_multi_remove_handle(multi(), message->easy_handle);
        _running.erase(it);
        transfer->finish(result);
        finished.push_back(transfer);
    }
    return finished;
}

void CurlMulti::wait(int milliseconds) {
    if (_multi) {
        // curl_multi_poll returns early when a transfer has activity, otherwise after the given
        // time.
        curl_multi_poll(multi(), nullptr, 0, milliseconds, nullptr);
    }
}

}  // namespace network
}  // namespace engine
