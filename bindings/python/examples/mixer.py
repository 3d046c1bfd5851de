"""A host's first lines: list the endpoints, open the system's default devices, set and read a
few controls, and close, writing back what the card held when it was opened."""
import tavinsound
from tavinsound import Status, TavinSoundError

for device in tavinsound.playback_devices():
    print(f"playback #{device.index}: {device.name}")

with tavinsound.open_defaults(restore=True) as card:
    print("opened:", card.names.playback, "/", card.names.mic)
    card.master.volume = 50  # percent
    card.bass.db = 3.5  # decibels
    print(f"master {card.master.volume} %, muted: {card.master.mute}, bass {card.bass.db:+.1f} dB")
    # Every control is reached by its name too, this binding's named properties or not.
    card.controls["treble"] = -1.5
    print("controls:", ", ".join(card.controls), "; treble", card.controls["treble"], "dB")
    try:
        card.mic.boost = True
    except TavinSoundError as error:
        if error.status != Status.NO_CONTROL:
            raise
        print("this microphone has no boost switch")
