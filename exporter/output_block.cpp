// The run's output block: what both tools write, a block at a time.
#include "output_block.h"

#include <cerrno>

#include "streams.h"

// A failed write is not tried again: the run has failed then, and a full
// disk is not tried again for every block the run has left to write.
void flush_output(ExportRun* run)
{
    if (run->out_errno != 0) {
        run->out_used = 0;
        return;
    }
    // The runtime may count a write to an unbuffered stream as done and
    // record its failure only in the stream's error flag.
    FileHandle out = run->output.stream;
    const bool written = file_write(out, run->out_block, static_cast<std::int32_t>(run->out_used)) != 0;
    if (!written || file_failed(out))
        run->out_errno = errno != 0 ? errno : EIO;
    run->out_used = 0;
}

void write_output(ExportRun* run, const char* bytes, std::size_t length)
{
    while (length > OUT_BLOCK_SIZE - run->out_used) {
        const std::size_t take = OUT_BLOCK_SIZE - run->out_used;
        std::memcpy(run->out_block + run->out_used, bytes, take);
        run->out_used += take;
        flush_output(run);
        bytes += take;
        length -= take;
    }
    std::memcpy(run->out_block + run->out_used, bytes, length);
    run->out_used += length;
}

void write_area_line(ExportRun* run, const char* line, std::size_t length)
{
    write_output(run, line, length);
    if (run->out_used == OUT_BLOCK_SIZE)
        flush_output(run);
    run->out_block[run->out_used++] = '\n';
}
