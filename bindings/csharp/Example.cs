// A host's first lines: list the endpoints, open the system's default devices, set and read a
// few controls, list every control by its name, and close, writing back what the card held
// when it was opened.
using System;
using System.Globalization;
using TavinSound;

static class Example
{
    static void Main()
    {
        foreach (Device device in Devices.Playback())
            Console.WriteLine("playback #" + device.Index + ": " + device.Name);

        using (SoundCard card = SoundCard.OpenDefaults(restore: true))
        {
            Console.WriteLine("opened: " + card.PlaybackName + " / " + card.MicName);
            card.MasterVolume = 50;  // percent
            card.Bass = 3.5;         // decibels
            Console.WriteLine("master " + card.MasterVolume + " %, muted: " + card.MasterMute +
                              ", bass " + card.Bass.ToString("+0.0;-0.0", CultureInfo.InvariantCulture) + " dB");
            // Every control by its name, including those the binding has no property for.
            card.Controls.SetLevel("treble", -1.5);
            foreach (string control in card.Controls)
            {
                try
                {
                    Console.WriteLine("  " + control + ": " + Convert.ToString(card.Controls[control], CultureInfo.InvariantCulture));
                }
                catch (TavinSoundException e) when (e.Status == ControlStatus.NoControl)
                {
                    Console.WriteLine("  " + control + ": not on these devices");
                }
            }
            try
            {
                card.MicBoost = true;
            }
            catch (TavinSoundException e) when (e.Status == ControlStatus.NoControl)
            {
                Console.WriteLine("this microphone has no boost switch");
            }
        }
    }
}
