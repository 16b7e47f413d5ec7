#!/usr/bin/env python3
"""A scripted serial bootloader on one end of a pseudo-terminal pair, for the firmware upgrade tests.

Speaks the bootloader side: sync, device information, erase, program, read-back, CRC and reboot, for a flight
controller or a SiK radio (which may start in its AT command mode). Every request is logged, one line each, with
the baud rate the station's end of the pair was set to when it arrived ("115200 21 20", "57600 AT ATI2\\r\\n").
Prints "ready" once it listens.
"""
import argparse
import os
import select
import sys
import termios
import zlib

SPEEDS = {getattr(termios, 'B%d' % b): b for b in (9600, 19200, 38400, 57600, 115200, 230400)}


def crc(state, data):
    # The bootloader's CRC-32: reflected, no inversion before or after.
    return (~zlib.crc32(data, (~state) & 0xFFFFFFFF)) & 0xFFFFFFFF


class Peer:
    def __init__(self, args):
        self.args = args
        self.fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
        attrs = termios.tcgetattr(self.fd)
        attrs[0] = attrs[1] = attrs[3] = 0  # raw: no input, output or line processing
        attrs[6][termios.VMIN] = 1
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.watch = os.open(args.watch, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK) if args.watch else None
        self.log = open(args.log, 'a', buffering=1)
        self.mode = args.mode
        self.flash = bytearray(b'\xff' * args.flash_size)
        self.address = 0
        self.written = 0  # end of the programmed bytes
        self.replies = {}
        for item in args.reply or []:
            opcode, reply = item.split('=')
            self.replies[int(opcode, 16)] = bytes.fromhex(reply)
        self.buffer = b''
        self.text = b''  # command-mode input not yet understood

    def baud(self):
        if self.watch is None:
            return 0
        return SPEEDS.get(termios.tcgetattr(self.watch)[4], 0)

    def note(self, text):
        self.log.write('%d %s\n' % (self.baud(), text))

    def send(self, data):
        if not self.args.silent:
            os.write(self.fd, data)

    def reply(self, opcode, data=b''):
        self.send(data + self.replies.get(opcode, b'\x12\x10'))

    def take(self, n):
        while len(self.buffer) < n:
            select.select([self.fd], [], [])
            self.buffer += os.read(self.fd, 4096)
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def run(self):
        print('ready', flush=True)
        while True:
            if self.mode == 'radio-normal':
                self.command_mode()
            else:
                self.bootloader()

    def command_mode(self):
        self.text += self.take(1)
        if self.text.endswith(b'+++'):
            self.note('AT +++')
            self.text = b''
            self.send(b'OK\r\n')
        elif self.text.endswith(b'\r\n'):
            line = self.text.decode('latin-1')
            self.text = b''
            self.note('AT ' + line.replace('\r', '\\r').replace('\n', '\\n'))
            command = line.strip()
            if command == 'ATI2':
                self.send(b'ATI2\r\n' + self.args.ati2.encode() + b'\r\n')
            elif command == 'AT&UPDATE':
                self.send(b'AT&UPDATE\r\n')
                self.mode = 'radio-boot'
            elif command == 'ATZ':
                pass
        elif self.text.endswith(b'\x21\x20'):
            # A sync attempt reaches a radio's normal firmware as data.
            self.note('noise 21 20')
            self.text = b''

    def bootloader(self):
        opcode = self.take(1)[0]
        radio = self.mode == 'radio-boot'
        if opcode == 0x21:
            self.take(1)
            self.note('21 20')
            self.reply(opcode)
        elif opcode == 0x22 and radio:
            self.take(1)
            self.note('22 20')
            self.reply(opcode, bytes([self.args.board_id & 0xFF, 0]))
        elif opcode == 0x22:
            param, eoc = self.take(2)
            self.note('22 %02x %02x' % (param, eoc))
            value = {1: self.args.revision, 2: self.args.board_id, 4: self.args.flash_size}.get(param, 0)
            self.reply(opcode, value.to_bytes(4, 'little'))
        elif opcode == 0x23:
            self.take(1)
            self.note('23 20')
            self.flash = bytearray(b'\xff' * self.args.flash_size)
            self.address = 0
            self.reply(opcode)
        elif opcode == 0x24 and radio:
            lo, hi, eoc = self.take(3)
            self.note('24 %02x %02x %02x' % (lo, hi, eoc))
            self.address = lo | (hi << 8)
            self.reply(opcode)
        elif opcode == 0x24:
            self.take(1)
            self.note('24 20')
            self.address = 0
            self.reply(opcode)
        elif opcode == 0x27:
            n = self.take(1)[0]
            data = self.take(n)
            eoc = self.take(1)[0]
            self.note('27 %02x [%d] %02x' % (n, len(data), eoc))
            self.flash[self.address:self.address + n] = data
            self.address += n
            self.written = max(self.written, self.address)
            self.reply(opcode)
        elif opcode == 0x28:
            n, eoc = self.take(2)
            self.note('28 %02x %02x' % (n, eoc))
            data = bytearray(self.flash[self.address:self.address + n])
            if self.args.corrupt_at >= 0 and self.address <= self.args.corrupt_at < self.address + n:
                data[self.args.corrupt_at - self.address] ^= 0xFF
            self.address += n
            self.reply(opcode, bytes(data))
        elif opcode == 0x29:
            self.take(1)
            self.note('29 20')
            value = crc(0, bytes(self.flash)) ^ self.args.crc_xor
            self.reply(opcode, value.to_bytes(4, 'little'))
        elif opcode == 0x30:
            self.take(1)
            if self.args.flash_out:
                with open(self.args.flash_out, 'wb') as out:
                    out.write(bytes(self.flash[:self.written]))
            self.note('30 20')
        else:
            self.note('unknown %02x' % opcode)
            self.send(b'\x12\x13')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--port', required=True, help='the peer end of the pty pair')
    parser.add_argument('--watch', help="the station's end, to read its baud rate")
    parser.add_argument('--log', required=True)
    parser.add_argument('--mode', default='fc', choices=['fc', 'radio-boot', 'radio-normal'])
    parser.add_argument('--board-id', type=int, default=9)
    parser.add_argument('--revision', type=int, default=5)
    parser.add_argument('--flash-size', type=int, default=4096)
    parser.add_argument('--ati2', default='78', help="a radio's answer to ATI2")
    parser.add_argument('--reply', action='append', help='OPCODE=HEXBYTES: the reply bytes for that opcode')
    parser.add_argument('--silent', action='store_true', help='never answer')
    parser.add_argument('--crc-xor', type=int, default=0, help='spoils the CRC reply')
    parser.add_argument('--corrupt-at', type=int, default=-1, help='flash address whose read-back byte is spoiled')
    parser.add_argument('--flash-out', help='at the reboot request, the programmed bytes are written to this file')
    Peer(parser.parse_args()).run()


if __name__ == '__main__':
    try:
        main()
    except (KeyboardInterrupt, BrokenPipeError):
        sys.exit(0)
