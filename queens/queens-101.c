/* Eight-queens backtracking search that prints a trace line at every move.
 *
 * The board is a decimal number with one digit per placed column (first
 * column most significant), each digit the row 0..7 of that column's queen.
 *
 * Lines are formatted into one output buffer by hand: the trace is about
 * 80,000 lines, and printf's format parsing would dominate the run time.
 *
 * A write that fails (a full disk, a closed standard output, a file past its
 * size limit) ends the program with one line on standard error and status 1.
 * A reader that goes away ends it as it ends any filter: by SIGPIPE.
 */
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];
static size_t used;

static void fail_output(void) {
  if (errno == EPIPE) {
    /* SIGPIPE was ignored or blocked when the program started. */
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &pipe_signal, NULL);
    raise(SIGPIPE);
  }
  fprintf(stderr, "queens: standard output: %s\n", strerror(errno));
  exit(EXIT_FAILURE);
}

/* Waits until a descriptor opened without blocking takes more. */
static void wait_writable(void) {
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  while (poll(&output, 1, -1) < 0) {
    if (errno != EINTR) fail_output();
  }
}

static void flush_buffer(void) {
  size_t written = 0;
  while (written < used) {
    ssize_t count = write(STDOUT_FILENO, buffer + written, used - written);
    if (count >= 0) {
      written += (size_t)count;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_writable();
    } else if (errno != EINTR) {
      fail_output();
    }
  }
  used = 0;
}

static void put_text(const char* text) {
  size_t length = strlen(text);
  memcpy(buffer + used, text, length);
  used += length;
}

static void put_number(int value) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) buffer[used++] = '-';
  while (count > 0) buffer[used++] = digits[--count];
}

/* Prints one line: the texts and numbers alternate, starting with a text,
 * as "Label = %d, label = %d\n" would. */
static void print_line(const char* first, int count, const char* const* labels, const int* values) {
  if (used > sizeof buffer - 256) flush_buffer();
  put_text(first);
  for (int k = 0; k < count; ++k) {
    if (labels[k] != NULL) put_text(labels[k]);
    put_number(values[k]);
  }
  buffer[used++] = '\n';
}

static void print_board_i(const char* first, int board, int i) {
  static const char* const labels[] = {NULL, ", i = "};
  const int values[] = {board, i};
  print_line(first, 2, labels, values);
}

int main(void) {
  static const char* const check_labels[] = {NULL, ", i = ", ", rowi = ", ", row1_j = "};
  static const char* const next_j_labels[] = {NULL, ", i = ", ", j = "};
  int board = 0, i = 0, rowi = 0, row1_j = 0, j = 0, rowj = 0;
  /* Past the size limit a write then fails with EFBIG instead of ending the process. */
  signal(SIGXFSZ, SIG_IGN);

next_column:
  print_board_i("Next column: Board = ", board, i);
  if (i > 7) {
    print_line("Solution: ", 1, check_labels, &board);
    goto next_row;
  }
  board = board * 10;
  i = i + 1;

check_column:
  rowi = board % 10;
  row1_j = board / 10;
  {
    const int values[] = {board, i, rowi, row1_j};
    print_line("Check column: Board = ", 4, check_labels, values);
  }
  if (rowi > 7) {
    print_board_i("Previous column: Board = ", board, i);
    board = row1_j;
    i = i - 1;
    if (i > 0) goto next_row;
    flush_buffer();
    if (close(STDOUT_FILENO) != 0 && errno != EINTR) fail_output();
    return 0;
  }
  j = i;

next_j : {
  const int values[] = {board, i, j};
  print_line("Next j: Board = ", 3, next_j_labels, values);
}
  j = j - 1;
  if (j <= 0) goto next_column;
  rowj = row1_j % 10;
  row1_j = row1_j / 10;
  if (rowj == rowi) goto next_row;
  if (abs(rowj - rowi) - i + j == 0) goto next_row;
  goto next_j;

next_row:
  print_board_i("Next row: Board = ", board, i);
  board = board + 1;
  goto check_column;
}
