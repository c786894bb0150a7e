// The XML loader, the link parts and ParseIntDef on arbitrary bytes.
#include "content/IntegerText.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"
#include "streams/MemoryStreams.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0);
    if (auto root = LoadXMLFromStream(stream)) {
        // Walk the tree the way the font loader does.
        auto it = root->GetEnumerator();
        while (it->MoveNext())
            ParseIntDef(it->Current()->FieldValue("width"), 0);
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IsArchiveLink(text);
    LinkRecordKey(text);
    LinkRelativePath(text);
    ParseIntDef(text, 0);
    return 0;
}
