/* An allocator that fails from the Nth call on, for the tests of running
 * out of memory:
 *   LD_PRELOAD=.../libselkora_fail_malloc.so SELKORA_FAIL_MALLOC_FROM=N
 * Every malloc, calloc, realloc and aligned allocation counts; from call N
 * on each returns NULL with errno ENOMEM. SELKORA_FAIL_MALLOC_COUNT=path
 * writes the number of calls made to path when the process exits. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t n, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static long calls;
static long fail_from = -1;
static int ready;

static int fails(void) {
  if (!ready) {
    ready = 1;
    const char* from = getenv("SELKORA_FAIL_MALLOC_FROM");
    if (from != NULL) fail_from = strtol(from, NULL, 10);
  }
  ++calls;
  if (fail_from > 0 && calls >= fail_from) {
    errno = ENOMEM;
    return 1;
  }
  return 0;
}

void* malloc(size_t size) { return fails() ? NULL : __libc_malloc(size); }
void* calloc(size_t n, size_t size) { return fails() ? NULL : __libc_calloc(n, size); }
void* realloc(void* p, size_t size) { return fails() ? NULL : __libc_realloc(p, size); }
void* memalign(size_t alignment, size_t size) {
  return fails() ? NULL : __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}

__attribute__((destructor)) static void report(void) {
  const char* path = getenv("SELKORA_FAIL_MALLOC_COUNT");
  if (path == NULL) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%ld\n", calls);
  if (n > 0 && write(fd, text, (size_t)n) < 0) n = 0;
  close(fd);
}
