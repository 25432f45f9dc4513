// The DOS services that need no console: the file-existence test, the path
// of the running program, and text files in DOS text mode (CR bytes dropped
// and a byte 0x1A as the end on reading, CR LF on writing), translated here
// rather than by the C library. Part of the door: the program reaches it
// through console.hpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Which file a path or an open file is: its device and inode.
struct FileId {
  unsigned long long device = 0, inode = 0;
  bool known = false;  // false: no file (missing, or it cannot be examined)
  // Taken from a file being read: the file is kept open while any copy of
  // the identity lives, so that the system cannot give its inode to another
  // file meanwhile (a capture deleted during the run would otherwise pass
  // its number on to the output file made after it).
  std::shared_ptr<const void> hold;
  // True when both are known and are one file.
  bool is(const FileId& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

// TextReader::error() of a file that is no regular file where one must be;
// no errno has this value.
constexpr int kNotRegularFile = -1;

// 0 when a file of that name exists, -1 otherwise.
int findfirst(const char* path);
// The file a path names now, links followed; unknown when there is none.
FileId file_id(const char* path);
// True when the user may create a file in the directory that holds path
// (the working directory for a bare name).
bool directory_writable(const char* path);
// The path of the running executable, or "" when it cannot be known.
std::string program_path();
// True when both paths name one existing file (same device and inode, so
// hard and symbolic links count); false when either is missing or cannot be
// examined.
bool same_file(const char* a, const char* b);

// A file read in DOS text mode: CR bytes are dropped and a byte 0x1A ends
// the file. gets() reads through a large buffer; read() hands out the text
// in blocks for a caller that scans them itself.
class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // Opens a file for reading; false when it cannot be opened (error()
  // tells why).
  bool open(const char* path);
  // The same, never waiting to open, for a file that must be a regular one
  // (a FIFO would hold the open, a device give no end): anything else but a
  // directory (whose reads fail with EISDIR) opens, but its first read
  // fails with kNotRegularFile.
  bool open_regular(const char* path);
  // The file open now (unknown after open_memory and close), held open
  // while the identity lives.
  FileId identity() const;
  // Reads from memory instead of a file (fuzzing, tests). A max_read other
  // than 0 limits what one read() hands out, as a pipe does.
  void open_memory(std::string_view bytes, std::size_t max_read = 0);
  // Reads like fgets(buf, size): at most size - 1 bytes, through the first
  // newline, then a NUL. NUL bytes in the file are stored like any other.
  // Returns the number of bytes stored; 0 at the end of the file or after a
  // read error (error() tells which).
  int gets(char* buf, int size);
  // Reads the next block of the text as it stands in the file, CR bytes
  // included, into buf: at most size bytes, fewer when the file gives fewer
  // at once, never the 0x1A that ends the text or anything after it.
  // Returns the number of bytes; 0 at the end of the text or after a read
  // error (error() tells which).
  std::size_t read(char* buf, std::size_t size);
  // The errno of a failed open or read (an I/O error, a directory), or
  // kNotRegularFile; 0 while none has failed.
  int error() const;
  // Closes the file; safe to call twice.
  void close();

 private:
  // Reads from fd from now on; with fd -1, the open failed with error.
  bool take(int fd, int error);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A file written in DOS text mode: every newline becomes CR LF, nothing is
// added at the end. An existing file is opened as it is and emptied by
// truncate(), so that it can be told from the capture first.
class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // Opens the file for writing, created when missing, its contents kept;
  // false when it cannot be opened (error() tells why), a FIFO that no
  // process reads among them (ENXIO), never waiting for one.
  bool open(const char* path);
  bool is_open() const;
  // The open file.
  FileId identity() const;
  // Empties the open file in place (a pipe or a device is written as it
  // is); false when it cannot be emptied.
  bool truncate();
  // Writes s with newlines translated; false once any write has failed.
  bool write(std::string_view s);
  // Flushes and closes; false when a write or the close failed.
  bool close();
  // The errno of the first failure since open(), 0 while none.
  int error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
