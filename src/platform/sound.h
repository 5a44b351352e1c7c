#pragma once
// The PC speaker and the millisecond delay.
void sound(unsigned frequency);
void nosound();
void delay(unsigned milliseconds);
