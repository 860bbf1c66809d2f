#pragma once

#include <Hyl/Bytes.h>
#include <Hyl/Container/List.h>
#include <Hyl/Core/RefCountable.h>

namespace Hyl {
namespace Sip {

// One ";name=value" parameter of a SIP address (value null for a bare
// ";name"), or one "name=value" header of its "?..." part.
struct Parameter
{
    Hyl::Bytes name;
    Hyl::Bytes value;
};

// A parsed SIP address: "sip:", "sips:" or "tel:", on its own (addr-spec) or
// with a display name in the "Name <uri>;tag=x" form (name-addr).
//
// A counted object: it starts with no references, is held through
// Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr> and deletes itself when
// the last handle lets go.
//
// Parts are kept as written: user name, password and parameter values keep
// their percent-escapes (UrlDecode takes them out); the display name is given
// without its quotes and backslash-escapes; the scheme is lower-cased.
class UriPtr : public Hyl::Core::RefCountable
{
public:
    // A new address, or null (and a warning record) when the text is not one.
    static UriPtr* Parse(const Hyl::Bytes& text);

    ~UriPtr() override;

    Hyl::Bytes Scheme() const { return m_Scheme; } // "sip", "sips" or "tel"
    bool isSecure() const;                         // "sips:"
    bool isTel() const;                            // "tel:"

    Hyl::Bytes DisplayName() const { return m_DisplayName; } // null when none was given
    Hyl::Bytes Username() const { return m_User; }           // null when none; the number for "tel:"
    Hyl::Bytes Password() const { return m_Password; }       // null when none
    Hyl::Bytes Host() const { return m_Host; }               // IPv6 addresses keep their brackets; null for "tel:"
    int Port() const { return m_Port; }                      // 0 when none was given

    // ";name[=value]" inside the address, in order.
    const Hyl::Container::List<Parameter>& Parameters() const { return m_Parameters; }
    // The value of the parameter of that name (ASCII case ignored); null when
    // absent, empty for a bare ";name".
    Hyl::Bytes getParameter(const Hyl::Bytes& name) const;
    bool hasParameter(const Hyl::Bytes& name) const;

    // "?name=value&..." of the address.
    const Hyl::Container::List<Parameter>& Headers() const { return m_Headers; }

    // Parameters after the closing ">" of the name-addr form (";tag=...").
    const Hyl::Container::List<Parameter>& HeaderParameters() const { return m_HeaderParameters; }
    Hyl::Bytes getHeaderParameter(const Hyl::Bytes& name) const;

    // The address as text. With `withDisplayName` false: the bare address
    // ("sip:alice@example.com;transport=tcp"). With true: the name-addr form
    // when there is a display name or there are parameters after ">"
    // ("\"Alice\" <sip:alice@example.com>;tag=1"), else the bare address.
    Hyl::Bytes toString(bool withDisplayName) const;

private:
    UriPtr();

    Hyl::Bytes m_Scheme;
    Hyl::Bytes m_DisplayName;
    Hyl::Bytes m_User;
    Hyl::Bytes m_Password;
    Hyl::Bytes m_Host;
    int m_Port = 0;
    Hyl::Container::List<Parameter> m_Parameters;
    Hyl::Container::List<Parameter> m_Headers;
    Hyl::Container::List<Parameter> m_HeaderParameters;

    friend class UriParser;
};

// Percent-decoding: every "%HH" becomes its byte. A "%" not followed by two
// hexadecimal digits is kept as it stands; "+" stays "+". Null in, null out.
Hyl::Bytes UrlDecode(const Hyl::Bytes& bytes);

} // namespace Sip
} // namespace Hyl
