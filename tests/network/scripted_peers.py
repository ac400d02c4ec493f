"""Small peers that misbehave on purpose, run inside a host of the test network:

    scripted_peers.py dns ADDRESS servfail          every query answered SERVFAIL
    scripted_peers.py dns ADDRESS slow SECONDS IP   every A query answered IP, SECONDS late
    scripted_peers.py trickle ADDRESS PORT          an HTTP answer at one byte a second
"""
import socket
import struct
import sys
import threading
import time


def dns_answer(query: bytes, mode: str, address: str) -> bytes:
    ident, _flags, questions = struct.unpack("!HHH", query[:6])
    end = 12
    while query[end] != 0:
        end += query[end] + 1
    question = query[12:end + 5]
    qtype = struct.unpack("!H", query[end + 1:end + 3])[0]
    if mode == "servfail":
        return struct.pack("!HHHHHH", ident, 0x8182, questions, 0, 0, 0) + question
    if qtype != 1:  # no AAAA: an empty answer
        return struct.pack("!HHHHHH", ident, 0x8580, questions, 0, 0, 0) + question
    record = struct.pack("!HHHIH", 0xC00C, 1, 1, 2, 4) + socket.inet_aton(address)
    return struct.pack("!HHHHHH", ident, 0x8580, questions, 1, 0, 0) + question + record


def serve_dns(listen: str, mode: str, delay: float, address: str) -> None:
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind((listen, 53))

    def reply(query: bytes, peer) -> None:
        time.sleep(delay)
        server.sendto(dns_answer(query, mode, address), peer)

    while True:
        query, peer = server.recvfrom(4096)
        threading.Thread(target=reply, args=(query, peer), daemon=True).start()


def serve_trickle(listen: str, port: int) -> None:
    server = socket.create_server((listen, port))
    body = b'{"name": "' + b"x" * 200 + b'", "parent_id": ""}'

    def answer(connection: socket.socket) -> None:
        with connection:
            connection.recv(65536)
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                               b"Content-Length: %d\r\n\r\n" % len(body))
            for byte in body:
                connection.sendall(bytes([byte]))
                time.sleep(1)

    while True:
        connection, _ = server.accept()
        threading.Thread(target=answer, args=(connection,), daemon=True).start()


def main() -> None:
    kind, listen = sys.argv[1], sys.argv[2]
    if kind == "dns":
        mode = sys.argv[3]
        delay = float(sys.argv[4]) if mode == "slow" else 0.0
        address = sys.argv[5] if mode == "slow" else ""
        serve_dns(listen, mode, delay, address)
    elif kind == "trickle":
        serve_trickle(listen, int(sys.argv[3]))
    else:
        sys.exit(f"unknown peer {kind}")


if __name__ == "__main__":
    main()
