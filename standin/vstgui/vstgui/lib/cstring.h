// UTF-8 text as the toolkit passes it around.
#pragma once

#include "vstguibase.h"
#include <string>

namespace VSTGUI {

// Owns its text in a std::string. A null pointer is stored as empty text, so get () never returns
// null.
class UTF8String
{
public:
	UTF8String (UTF8StringPtr str = nullptr) : string (str ? str : "") {}
	UTF8String (const std::string& str) : string (str) {}
	UTF8String (std::string&& str) : string (std::move (str)) {}

	// The pointer belongs to this object and ends with it.
	UTF8StringPtr get () const { return string.data (); }
	const std::string& getString () const { return string; }
	// Counts bytes, not characters: an accented letter may count as two.
	size_t length () const { return string.length (); }
	bool empty () const { return string.empty (); }

	operator UTF8StringPtr () const { return get (); }
	// Null equals empty text, as in the constructor.
	bool operator== (UTF8StringPtr str) const { return string == (str ? str : ""); }
	bool operator!= (UTF8StringPtr str) const { return !(*this == str); }
	bool operator== (const UTF8String& str) const { return string == str.string; }
	bool operator!= (const UTF8String& str) const { return string != str.string; }

private:
	std::string string;
};

} // namespace VSTGUI
