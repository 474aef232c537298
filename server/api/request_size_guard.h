#pragma once

class QTcpSocket;

// The HTTP server reads a whole request into memory before the API sees it. Watching what a
// connection sends before that happens, this cuts off one whose request grows past the largest
// body the API takes (with room for the headers): it answers 413 and closes, so nobody can make
// the server hold gigabytes. The count starts again after every answer.
namespace RequestSizeGuard {

void watch(QTcpSocket* socket);

} // namespace RequestSizeGuard
