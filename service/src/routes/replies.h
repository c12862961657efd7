// How the routes answer: JSON, plain text, files and pages.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/result.h"

namespace quenta::service {

// Content-Type: application/json; charset=utf-8
void ReplyJson(httplib::Response& response, const nlohmann::json& value, int status = 200);
// {"error": message} with the failure's status.
void ReplyFailure(httplib::Response& response, const Failure& failure);
void ReplyText(httplib::Response& response, int status, std::string_view text);
// The failure's message as a line of text, with its status.
void ReplyTextFailure(httplib::Response& response, const Failure& failure);
// The file with the Content-Type of its extension, or a 404 text.
void ReplyFile(httplib::Response& response, const std::filesystem::path& file);
// The small page that stands in for a page of a session that is unknown or has ended (403).
void ReplyNoSessionPage(httplib::Response& response);

// For the listeners: a short text for an error that has no body yet (404 of an unknown address,
// 413 of httplib's payload limit, ...).
void FillEmptyErrorBody(httplib::Response& response);

}  // namespace quenta::service
