// Nested log sections: a title line on entry and a closing line on exit, written only while a log
// stream is set (the program sets none, so only the depth changes).
#pragma once

class CFileStream;

void BeginLogSection(const char* title);
void EndLogSection();
int GetLogSectionDepth();
// The stream the section lines go to, or null; not owned.
void SetLogStream(CFileStream* stream);

// Brackets a scope with BeginLogSection and EndLogSection.
class CLogSection {
public:
    explicit CLogSection(const char* title) { BeginLogSection(title); }
    ~CLogSection() { EndLogSection(); }
    CLogSection(const CLogSection&) = delete;
    CLogSection& operator=(const CLogSection&) = delete;
};
