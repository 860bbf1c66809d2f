#!/usr/bin/env python3
# An independent XMPP client for the interoperation test (not our code, not
# QXmpp): signs in, shows "busy" with a status text, accepts a subscription
# request and asks back, sends one message to the party, answers the party's
# message with "got: <text>" and leaves after that answer (or after 60 s).
# Arguments: jid password host port ca-file party-jid
import asyncio
import ssl
import sys

import slixmpp


class Peer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, ca_file, party):
        super().__init__(jid, password)
        self.party = party
        self.ca_file = ca_file
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.message)
        self.add_event_handler("presence_subscribe", self.subscribe)

    async def start(self, event):
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)
        await self.get_roster()
        self.send_message(mto=self.party, mbody="hello from slixmpp", mtype="chat")
        print("sent", flush=True)

    def subscribe(self, presence):
        self.send_presence(pto=presence["from"].bare, ptype="subscribed")
        self.send_presence(pto=presence["from"].bare, ptype="subscribe")
        self.send_presence(pshow="dnd", pstatus="busy in python", ppriority=3)

    def message(self, msg):
        if msg["type"] in ("chat", "normal") and msg["body"]:
            self.send_message(mto=msg["from"].bare, mbody="got: " + msg["body"], mtype="chat")
            print("answered", flush=True)
            asyncio.get_event_loop().call_later(1.0, self.disconnect)


def main():
    jid, password, host, port, ca_file, party = sys.argv[1:7]
    peer = Peer(jid, password, ca_file, party)
    context = ssl.create_default_context(cafile=ca_file)
    peer.ssl_context = context
    peer.connect((host, int(port)))
    asyncio.get_event_loop().call_later(60, peer.disconnect)
    peer.process(forever=False)


if __name__ == "__main__":
    main()
