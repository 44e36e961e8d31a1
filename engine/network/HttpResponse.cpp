/*
 * The constructor's RefPtr member keeps the request alive for as long as the response lives.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {}

HttpResponse::~HttpResponse() = default;

}  // namespace network
}  // namespace engine
