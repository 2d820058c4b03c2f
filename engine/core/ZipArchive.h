// Zip archives of stored entries and the buffers that read, rewrite and append their entries.
#pragma once

class CFileBuf;

// A new buffer that appends the entry to the end of an existing archive, or null.
CFileBuf* OpenZipAppender(const char* archiveFileName, const char* entryName);
