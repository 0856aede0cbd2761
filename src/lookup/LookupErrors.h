#pragma once

#include <wx/chartype.h>

// The error texts of the lookup layer, as the lookup dialog shows them.
namespace LookupError
{
constexpr const wxChar* Connect = wxS("Could not connect to the server!");
constexpr const wxChar* NoData = wxS("Could not get data from the server!");
constexpr const wxChar* TooLarge = wxS("Size of received response is too large!");
constexpr const wxChar* Parse = wxS("Could not parse the server response!");
constexpr const wxChar* ImageTooBig = wxS("Image received from the server is too big!");
constexpr const wxChar* ImageFormat = wxS("Image received from the server has unsupported format!");
constexpr const wxChar* ImageIncorrect = wxS("Image received from the server is incorrect!");
} // namespace LookupError

// Reasons shown on the line below an error text.
namespace LookupReason
{
constexpr const wxChar* Empty = wxS("the reply is empty");
constexpr const wxChar* NotSet = wxS("the server's address is not set");
constexpr const wxChar* Refused = wxS("the server refused the request: ");
constexpr const wxChar* Stopped = wxS("the request was stopped");
} // namespace LookupReason
