#pragma once

namespace corvane::shared
{

/** The status of one encode or decode operation; 0 means success.

    The codec itself only produces NoError, UnexpectedEncodingType, InvalidContainerLength,
    InvalidMemberCount, ReadLimitReached and WriteLimitReached; the other codes exist so that
    every status a peer may report has a text.
*/
struct [[nodiscard]] ErrorStatus
{
    enum Code : int
    {
        NoError = 0,
        UnexpectedEncodingType = 1,
        UnexpectedHandleType = 2,
        UnexpectedVariantType = 3,
        InvalidContainerLength = 4,
        InvalidMemberCount = 5,
        InvalidStringLength = 6,
        InvalidTableHash = 7,
        InvalidHandleReference = 8,
        InvalidHandleValue = 9,
        InvalidInterfaceMethod = 10,
        DuplicateTableHash = 11,
        ReadLimitReached = 12,
        WriteLimitReached = 13,
        StreamError = 14,
        ProtocolError = 15,
        IOError = 16,
        SystemError = 17,
        DebugError = 18
    };

    constexpr ErrorStatus() = default;
    constexpr ErrorStatus (int statusCode) : code (statusCode) {}

    constexpr operator int() const { return code; }
    constexpr bool ok() const { return code == NoError; }

    /** The fixed text of a status; "Unknown Error" for a code outside the table. */
    static const char* GetText (ErrorStatus status);

    int code = NoError;
};

} // namespace corvane::shared
