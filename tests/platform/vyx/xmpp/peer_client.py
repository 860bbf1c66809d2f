#!/usr/bin/env python3
# An independent XMPP client for the interoperation test (not our code, not
# QXmpp): signs in, shows "busy" with a status text, accepts a subscription
# request and asks back, sends one message to the party, answers the party's
# message with "got: <text>" and leaves after that answer (or after 60 s).
# Arguments: jid password host port ca-file party-jid [room [room-password]]
# With a room it enters the room instead of writing to the party (nick
# "cleo-py"), says "hello room from slixmpp" there, answers the first room
# message of someone else with "room got: <text>" and leaves after that.
# Files through the server's HTTP file share, in place of the messages:
#   --upload-file PATH SERVICE  asks SERVICE (the share's address) for a slot,
#       puts the file there, sends the party its link (body and out-of-band
#       data), prints "uploaded <link>" and stays until it is stopped;
#   --fetch-link OUT  writes "send me a file" to the party, waits for the
#       party's message carrying a link,
#       downloads it into OUT, prints "fetched <bytes>" and leaves;
#   --send-link LINK  sends the party LINK as a file's link (body and
#       out-of-band data), prints "sent-link" and stays until it is stopped.
#
# Pictures: peer_client.py photo jid password host port ca-file party-jid
# ACTION [arguments], signed in with presence, then one of:
#   vcard FILE [HASH]       puts FILE as the photo of its vCard and announces
#                           HASH (default: the SHA-1 of FILE) in its presence;
#   avatar FILE [HASH [BYTES]]  publishes FILE as its avatar under the id HASH
#                           (default: its SHA-1) with BYTES as the size told
#                           (default: its size);
#   read [OUT]              reads the party's vCard photo and published
#                           avatar until both are there (or 30 s passed);
#                           with OUT, writes their bytes to OUT.vcard and
#                           OUT.avatar;
#   read-none               the same until both are gone.
# It prints "published" once published and stays signed in (60 s), or
# prints "vcard <sha1|none>" and "avatar <sha1|none>" for what it read and
# leaves.
import asyncio
import base64
import hashlib
import os
import ssl
import sys
import urllib.request
import xml.etree.ElementTree as ET

import slixmpp
from slixmpp.plugins.xep_0084.stanza import Data


class Peer(slixmpp.ClientXMPP):
    NICK = "cleo-py"

    UPLOAD = "urn:xmpp:http:upload:0"
    OOB = "jabber:x:oob"

    def __init__(self, jid, password, ca_file, party, room=None, room_password=None, files=None):
        super().__init__(jid, password)
        self.files = files or {}
        # Straight to the server on loopback, whatever proxy the system names.
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        self.party = party
        self.ca_file = ca_file
        self.room = room
        self.room_password = room_password
        self.answered_room = False
        self.register_plugin("xep_0045")
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.message)
        self.add_event_handler("groupchat_message", self.room_message)
        self.add_event_handler("presence_subscribe", self.subscribe)

    async def start(self, event):
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)
        await self.get_roster()
        if "upload" in self.files:
            await self.upload(*self.files["upload"])
            return
        if "fetch" in self.files:
            self.send_message(mto=self.party, mbody="send me a file", mtype="chat")
            print("waiting", flush=True)
            return
        if "link" in self.files:
            self.send_link(self.files["link"])
            print("sent-link", flush=True)
            return
        if self.room:
            await self.plugin["xep_0045"].join_muc_wait(
                self.room, self.NICK, password=self.room_password, maxstanzas=0, timeout=20)
            self.send_message(mto=self.room, mbody="hello room from slixmpp", mtype="groupchat")
            print("joined", flush=True)
            return
        self.send_message(mto=self.party, mbody="hello from slixmpp", mtype="chat")
        print("sent", flush=True)

    async def upload(self, path, service):
        with open(path, "rb") as f:
            data = f.read()
        iq = self.make_iq_get(ito=service)
        request = ET.Element("{%s}request" % self.UPLOAD, filename=os.path.basename(path), size=str(len(data)))
        request.set("content-type", "application/octet-stream")
        iq.xml.append(request)
        result = await iq.send(timeout=20)
        slot = result.xml.find("{%s}slot" % self.UPLOAD)
        put = slot.find("{%s}put" % self.UPLOAD)
        link = slot.find("{%s}get" % self.UPLOAD).get("url")
        headers = {h.get("name"): h.text for h in put.findall("{%s}header" % self.UPLOAD)}
        headers["Content-Type"] = "application/octet-stream"

        def put_file():
            req = urllib.request.Request(put.get("url"), data=data, method="PUT", headers=headers)
            with self.opener.open(req, timeout=20) as answer:
                return answer.status

        status = await asyncio.get_event_loop().run_in_executor(None, put_file)
        if status not in (200, 201):
            print("upload failed", status, flush=True)
            self.disconnect()
            return
        self.send_link(link)
        print("uploaded", link, flush=True)

    def send_link(self, link):
        msg = self.make_message(mto=self.party, mbody=link, mtype="chat")
        oob = ET.SubElement(msg.xml, "{%s}x" % self.OOB)
        ET.SubElement(oob, "{%s}url" % self.OOB).text = link
        msg.send()

    async def fetch(self, link):
        def get_file():
            with self.opener.open(link, timeout=20) as answer:
                return answer.read()

        data = await asyncio.get_event_loop().run_in_executor(None, get_file)
        with open(self.files["fetch"], "wb") as f:
            f.write(data)
        print("fetched", len(data), flush=True)
        self.disconnect()

    def room_message(self, msg):
        if self.answered_room or msg["mucnick"] == self.NICK or not msg["body"]:
            return
        if msg.get_plugin("delay", check=True) is not None:
            return
        self.answered_room = True
        self.send_message(mto=self.room, mbody="room got: " + msg["body"], mtype="groupchat")
        print("answered room", flush=True)
        asyncio.get_event_loop().call_later(1.0, self.disconnect)

    def subscribe(self, presence):
        self.send_presence(pto=presence["from"].bare, ptype="subscribed")
        self.send_presence(pto=presence["from"].bare, ptype="subscribe")
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)

    def message(self, msg):
        if "fetch" in self.files:
            url = msg.xml.find("{%s}x/{%s}url" % (self.OOB, self.OOB))
            if url is not None and url.text and msg["from"].bare == self.party:
                asyncio.ensure_future(self.fetch(url.text.strip()))
            return
        if self.room or self.files:
            return
        if msg["type"] in ("chat", "normal") and msg["body"]:
            self.send_message(mto=msg["from"].bare, mbody="got: " + msg["body"], mtype="chat")
            print("answered", flush=True)
            asyncio.get_event_loop().call_later(1.0, self.disconnect)


class PhotoPeer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, party, action, arguments):
        super().__init__(jid, password)
        self.party = party
        self.action = action
        self.arguments = arguments
        for plugin in ("xep_0054", "xep_0060", "xep_0163", "xep_0084"):
            self.register_plugin(plugin)
        self.add_event_handler("session_start", self.start)

    def presence_with_hash(self, photo_hash):
        self.send_raw("<presence><priority>3</priority><x xmlns='vcard-temp:x:update'><photo>%s</photo></x>"
                      "</presence>" % photo_hash)

    async def start(self, event):
        await self.get_roster()
        self.send_presence(ppriority=3)
        if self.action == "vcard":
            data = open(self.arguments[0], "rb").read()
            announced = self.arguments[1] if len(self.arguments) > 1 else hashlib.sha1(data).hexdigest()
            vcard = self.plugin["xep_0054"].make_vcard()
            vcard["FN"] = "Photo Peer"
            vcard["PHOTO"]["TYPE"] = "image/png"
            vcard["PHOTO"]["BINVAL"] = data
            await self.plugin["xep_0054"].publish_vcard(vcard)
            self.presence_with_hash(announced)
            print("published", flush=True)
        elif self.action == "avatar":
            data = open(self.arguments[0], "rb").read()
            announced = self.arguments[1] if len(self.arguments) > 1 else hashlib.sha1(data).hexdigest()
            size = int(self.arguments[2]) if len(self.arguments) > 2 else len(data)
            payload = Data()
            payload["value"] = data
            await self.plugin["xep_0163"].publish(payload, id=announced)
            await self.plugin["xep_0084"].publish_avatar_metadata(
                {"id": announced, "type": "image/png", "bytes": size})
            print("published", flush=True)
        elif self.action in ("read", "read-none"):
            await self.read(self.action == "read")

    async def read_vcard(self):
        try:
            iq = await self.plugin["xep_0054"].get_vcard(self.party, cached=False, timeout=10)
            data = iq["vcard_temp"]["PHOTO"]["BINVAL"]
            self.keep("vcard", data)
            return hashlib.sha1(data).hexdigest() if data else "none"
        except Exception as error:
            print("vcard not read:", repr(error), file=sys.stderr, flush=True)
            return "none"

    def keep(self, kind, data):
        if self.action == "read" and self.arguments and data:
            with open(self.arguments[0] + "." + kind, "wb") as f:
                f.write(data)

    async def read_avatar(self):
        try:
            iq = await self.plugin["xep_0060"].get_items(self.party, "urn:xmpp:avatar:metadata", timeout=10)
            infos = [item for item in iq["pubsub"]["items"]]
            if not infos:
                return "none"
            metadata = infos[-1].xml.find("{urn:xmpp:avatar:metadata}metadata")
            info = metadata.find("{urn:xmpp:avatar:metadata}info") if metadata is not None else None
            if info is None:
                return "none"
            answer = await self.plugin["xep_0084"].retrieve_avatar(self.party, info.get("id"), timeout=10)
            for item in answer["pubsub"]["items"]:
                data = item.xml.find("{urn:xmpp:avatar:data}data")
                if data is not None and data.text:
                    raw = base64.b64decode(data.text)
                    self.keep("avatar", raw)
                    return hashlib.sha1(raw).hexdigest()
            return "none"
        except Exception as error:
            print("avatar not read:", repr(error), file=sys.stderr, flush=True)
            return "none"

    async def read(self, wanted):
        vcard = avatar = "none"
        for _ in range(30):
            vcard = await self.read_vcard()
            avatar = await self.read_avatar()
            if wanted and vcard != "none" and avatar != "none":
                break
            if not wanted and vcard == "none" and avatar == "none":
                break
            await asyncio.sleep(0.5)
        print("vcard", vcard, flush=True)
        print("avatar", avatar, flush=True)
        self.disconnect()


def photo_main():
    jid, password, host, port, ca_file, party, action = sys.argv[2:9]
    peer = PhotoPeer(jid, password, party, action, sys.argv[9:])
    peer.ssl_context = ssl.create_default_context(cafile=ca_file)
    peer.connect((host, int(port)))
    asyncio.get_event_loop().call_later(60, peer.disconnect)
    peer.process(forever=False)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "photo":
        photo_main()
        return
    args = sys.argv[1:]
    files = {}
    if "--upload-file" in args:
        at = args.index("--upload-file")
        files["upload"] = (args[at + 1], args[at + 2])
        del args[at:at + 3]
    if "--fetch-link" in args:
        at = args.index("--fetch-link")
        files["fetch"] = args[at + 1]
        del args[at:at + 2]
    if "--send-link" in args:
        at = args.index("--send-link")
        files["link"] = args[at + 1]
        del args[at:at + 2]
    jid, password, host, port, ca_file, party = args[0:6]
    room = args[6] if len(args) > 6 else None
    room_password = args[7] if len(args) > 7 else None
    peer = Peer(jid, password, ca_file, party, room, room_password, files)
    context = ssl.create_default_context(cafile=ca_file)
    peer.ssl_context = context
    peer.connect((host, int(port)))
    asyncio.get_event_loop().call_later(60, peer.disconnect)
    peer.process(forever=False)


if __name__ == "__main__":
    main()
